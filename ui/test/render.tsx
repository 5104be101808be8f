import type { ReactElement } from 'react';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent, { PointerEventsCheckLevel } from '@testing-library/user-event';
import type { UserEvent } from '@testing-library/user-event';
import { MemoryRouter } from 'react-router-dom';
import { StyleProvider } from '@ant-design/cssinjs';
import { AppLayout } from '../AppLayout';
import { AppProviders } from '../AppProviders';

// jsdom's getComputedStyle is slow under Ant Design's many style elements, and
// user-event would call it up the tree on every pointer action.
export function setupUser(): UserEvent {
  return userEvent.setup({ pointerEventsCheck: PointerEventsCheckLevel.Never, delay: null });
}

// Buttons by their visible text, ignoring white space: Ant Design puts a space
// between the two characters of a two-character Chinese label ("添 加").
// Role queries with names compute styles for every node, which jsdom makes
// far too slow under Ant Design's style sheets.
export function queryButtons(
  label: string,
  container: ParentNode = document.body,
): HTMLButtonElement[] {
  return Array.from(container.querySelectorAll<HTMLButtonElement>('button')).filter(
    (button) => (button.textContent ?? '').replace(/\s+/g, '') === label,
  );
}

export function getButton(label: string, container: ParentNode = document.body): HTMLButtonElement {
  const found = queryButtons(label, container);
  if (found.length !== 1) throw new Error(`expected one button "${label}", found ${found.length}`);
  return found[0];
}

// The open dialog, or null when none is showing.
export function openDialog(): HTMLElement | null {
  const wraps = Array.from(document.querySelectorAll<HTMLElement>('.ant-modal-wrap'));
  const shown = wraps.find((wrap) => wrap.style.display !== 'none');
  return shown?.querySelector<HTMLElement>('.ant-modal') ?? null;
}

export function getDialog(): HTMLElement {
  const dialog = openDialog();
  if (!dialog) throw new Error('no dialog is open');
  return dialog;
}

// Ant Design's generated style sheets go into a detached element: in the
// document, jsdom would match each of their rules on every style look-up.
const styleContainer = document.createElement('div');

// The same providers as the real bootstrap, with an in-memory history.
export function renderWithProviders(ui: ReactElement, { route = '/' }: { route?: string } = {}) {
  return render(
    <StyleProvider container={styleContainer}>
      <AppProviders>
        <MemoryRouter initialEntries={[route]}>{ui}</MemoryRouter>
      </AppProviders>
    </StyleProvider>,
  );
}

export function renderApp(route = '/') {
  return renderWithProviders(<AppLayout />, { route });
}

// Pages other than the dashboard load on first use, and a page that is still
// loading shows nothing. Opening each once up front lets tests that navigate
// see the page at once, as the app does after its first visit.
export async function loadPages() {
  for (const route of ['/accounts', '/tasks', '/browser', '/settings']) {
    const { unmount } = renderApp(route);
    await waitFor(
      () => {
        if (!document.querySelector('.app-content h3')) throw new Error(`${route} did not load`);
      },
      { timeout: 20_000 },
    );
    unmount();
  }
}

// Loading every page's module takes a while on a busy machine.
export const loadPagesTimeout = 60_000;

// Opens the select labelled `label` and picks the option shown as `optionLabel`.
export async function chooseOption(user: UserEvent, label: string, optionLabel: string) {
  await user.click(screen.getByLabelText(label));
  const option = await waitFor(() => {
    const found = Array.from(
      document.querySelectorAll<HTMLElement>('.ant-select-item-option'),
    ).find(
      (element) =>
        element.getAttribute('title') === optionLabel && element.offsetParent !== undefined,
    );
    if (!found) throw new Error(`no option ${optionLabel}`);
    return found;
  });
  await user.click(option);
}

// The text Ant Design shows as the current choice of a select.
export function selectedLabel(label: string): string | null {
  const input = screen.getByLabelText(label);
  const selector = input.closest('.ant-select');
  return selector?.querySelector('.ant-select-selection-item')?.textContent ?? null;
}

// user-event leaves keyCode at 0 for Escape; browsers send 27, which the dialog reads.
export function pressEscape() {
  fireEvent.keyDown(document.activeElement ?? document.body, {
    key: 'Escape',
    code: 'Escape',
    keyCode: 27,
  });
}
