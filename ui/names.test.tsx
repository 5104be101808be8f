import { beforeAll, describe, expect, it } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import { TaskTable } from './pages/TaskCenterPage';
import type { CollectionTask } from './pages/TaskCenterPage';
import {
  chooseOption,
  getButton,
  getDialog,
  loadPages,
  loadPagesTimeout,
  renderApp,
  renderWithProviders,
  setupUser,
} from './test/render';

// A control's name as a screen reader computes it, for the markup here: its
// form label or aria-label, else its content (hidden parts left out, a
// labelled part by its label), else its title.
function contentName(node: Node): string {
  if (node instanceof Element) {
    if (node.getAttribute('aria-hidden') === 'true') return '';
    const label = node.getAttribute('aria-label');
    if (label) return label;
  }
  if (node.nodeType === Node.TEXT_NODE) return node.textContent ?? '';
  return Array.from(node.childNodes, contentName).join('');
}

function nameOf(control: Element): string {
  const label = control.id ? document.querySelector(`label[for="${control.id}"]`) : null;
  if (label) return contentName(label).trim();
  const text = contentName(control).replace(/\s+/g, ' ').trim();
  return text || (control.getAttribute('title') ?? '');
}

// Everything a screen reader reaches as a control, named as it reads it.
function controlNames(): { html: string; name: string }[] {
  const controls = document.querySelectorAll<HTMLElement>(
    'button, [role="button"], a[href], [role="menuitem"], [role="switch"], li[tabindex]',
  );
  return Array.from(controls)
    .filter((control) => !control.closest('[aria-hidden="true"]'))
    .map((control) => ({
      html: control.outerHTML.slice(0, 120),
      name: nameOf(control),
    }));
}

// Icons that a screen reader would read by their English name: not hidden,
// and not inside a control that has a name of its own.
function spokenIcons(): string[] {
  return Array.from(document.querySelectorAll<HTMLElement>('.anticon[role="img"]'))
    .filter(
      (icon) =>
        !icon.closest('[aria-hidden="true"]') &&
        !icon.closest('button, [role="button"], a[href], [role="progressbar"]'),
    )
    .map((icon) => icon.getAttribute('aria-label') ?? '');
}

function englishIconNames(): string[] {
  return Array.from(
    new Set(
      Array.from(document.querySelectorAll('.anticon[aria-label]'), (icon) =>
        icon.getAttribute('aria-label')!,
      ),
    ),
  );
}

function expectChineseNames() {
  const icons = englishIconNames();
  expect(icons.length).toBeGreaterThan(0);
  const wrong = controlNames().filter(
    ({ name }) => name.trim() === '' || icons.some((icon) => name.trim().startsWith(icon)),
  );
  expect(wrong).toEqual([]);
  expect(spokenIcons()).toEqual([]);
}

const task = (id: string, status: CollectionTask['status']): CollectionTask => ({
  id,
  type: 'review',
  status,
  progress: 0,
  total: 10,
  createdAt: '2026/1/2 10:00:00',
});

describe('names a screen reader reads', () => {
  beforeAll(loadPages, loadPagesTimeout);

  it('on the dashboard, the menu and its collapse button', () => {
    renderApp('/');
    expectChineseNames();
  });

  it('on the accounts page with an account, its dialog open', async () => {
    const user = setupUser();
    renderApp('/accounts');
    await user.click(getButton('添加账号'));
    await user.type(screen.getByLabelText('账号名称'), 'Shop');
    await user.type(screen.getByLabelText('商户ID'), 'M-1');
    await chooseOption(user, '市场', '美国 (US)');
    await user.click(getButton('添加', getDialog()));
    await waitFor(() => expect(document.querySelector('.ant-table-row')).not.toBeNull());
    await user.click(getButton('添加账号'));
    expectChineseNames();
  });

  it('on a table of tasks with its pager, over pages of tasks', () => {
    const tasks = Array.from({ length: 81 }, (_, i) =>
      task(String(i), i % 2 ? 'pending' : 'running'),
    );
    renderWithProviders(<TaskTable tasks={tasks} />);
    expect(document.querySelector('.ant-pagination-jump-next')).not.toBeNull();
    expectChineseNames();
    const names = controlNames().map(({ name }) => name);
    expect(names).toEqual(expect.arrayContaining(['上一页', '下一页', '向后 5 页']));
  });

  it('on the sessions page with a session running', async () => {
    const user = setupUser();
    renderApp('/browser');
    await user.click(getButton('新建会话'));
    await user.click(getButton('启动'));
    expectChineseNames();
  });

  it('on the settings page, also while it saves', async () => {
    renderApp('/settings');
    expectChineseNames();
    await setupUser().click(getButton('保存设置'));
    await waitFor(() => expect(getButton('保存设置')).toHaveClass('ant-btn-loading'));
    expectChineseNames();
  });

  it('gives a spaced-out two-character label its word as the name', async () => {
    const user = setupUser();
    renderApp('/accounts');
    await user.click(getButton('添加账号'));
    const cancel = getButton('取消', getDialog());
    expect(cancel.textContent).toBe('取 消');
    expect(cancel.hasAttribute('aria-label')).toBe(false);
    expect(nameOf(cancel)).toBe('取消');
    expect(nameOf(getButton('添加账号'))).toBe('添加账号');
  });
});
