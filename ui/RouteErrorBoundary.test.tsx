import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { screen, waitFor } from '@testing-library/react';
import { getButton, renderApp, setupUser } from './test/render';

// The settings page's chunk cannot be fetched, as when the table lost it.
vi.mock('./pages/SettingsPage', () => {
  throw new Error('chunk failed to load');
});

function heading() {
  return document.querySelector('.app-content h3')?.textContent ?? null;
}

// React rethrows the error for the browser to report; the report is expected.
function quietErrors() {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  const quiet = (event: ErrorEvent) => event.preventDefault();
  window.addEventListener('error', quiet);
  return () => window.removeEventListener('error', quiet);
}

describe('a page that cannot load', () => {
  let loud: () => void;
  beforeEach(() => {
    loud = quietErrors();
  });
  afterEach(() => {
    loud();
    vi.restoreAllMocks();
  });

  it('keeps the layout and the menu, and offers a reload in the content area', async () => {
    renderApp('/settings');
    const alert = await screen.findByRole('alert', {}, { timeout: 20_000 });
    expect(alert.closest('.app-content')).not.toBeNull();
    expect(alert.textContent).toContain('页面加载失败');
    expect(document.querySelectorAll('.app-sider .ant-menu-item')).toHaveLength(5);
    expect(document.querySelector('.ant-menu-item-selected')?.textContent).toBe('设置');

    const reload = vi.fn();
    vi.spyOn(window, 'location', 'get').mockReturnValue({ ...window.location, reload });
    await setupUser().click(getButton('重新加载'));
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it('lets the other pages load once the user moves on', async () => {
    renderApp('/settings');
    await screen.findByRole('alert', {}, { timeout: 20_000 });
    await setupUser().click(screen.getByText('仪表盘', { selector: 'a' }));
    await waitFor(() => expect(heading()).toBe('仪表盘'));
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
