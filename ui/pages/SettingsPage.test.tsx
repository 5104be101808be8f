import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { act, screen, waitFor } from '@testing-library/react';
import userEvent, { PointerEventsCheckLevel } from '@testing-library/user-event';
import { SettingsPage } from './SettingsPage';
import {
  chooseOption,
  getButton,
  loadPages,
  loadPagesTimeout,
  renderApp,
  renderWithProviders,
  selectedLabel,
  setupUser,
} from '../test/render';
import { fieldError } from '../test/queries';

function saveButton() {
  return getButton('保存设置');
}

function toasts() {
  return screen.queryAllByText('设置已保存');
}

function snapshot() {
  return {
    apiUrl: (screen.getByLabelText('API 地址') as HTMLInputElement).value,
    autoSync: screen.getByLabelText('自动同步').getAttribute('aria-checked'),
    syncInterval: selectedLabel('同步间隔（分钟）'),
    proxyMode: selectedLabel('代理模式'),
    proxyHost: (screen.getByLabelText('代理主机') as HTMLInputElement).value,
    proxyPort: (screen.getByLabelText('代理端口') as HTMLInputElement).value,
  };
}

// Timers are faked only once the page is on screen; the user advances them as it waits.
function fakeTimerUser() {
  vi.useFakeTimers();
  return userEvent.setup({
    advanceTimers: vi.advanceTimersByTime,
    delay: null,
    pointerEventsCheck: PointerEventsCheckLevel.Never,
  });
}

async function elapse(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

afterEach(() => {
  vi.useRealTimers();
});

describe('SettingsPage', () => {
  beforeAll(loadPages, loadPagesTimeout);

  it('opens with the initial values in four cards', () => {
    renderWithProviders(<SettingsPage />);
    expect(screen.getByText('设置', { selector: 'h3' })).toBeInTheDocument();
    expect(snapshot()).toEqual({
      apiUrl: 'http://localhost:3000',
      autoSync: 'true',
      syncInterval: '30 分钟',
      proxyMode: '无代理',
      proxyHost: '',
      proxyPort: '8080',
    });
    expect(screen.getByLabelText('API 地址')).toHaveAttribute(
      'placeholder',
      'http://localhost:3000',
    );
    expect(screen.getByLabelText('代理主机')).toHaveAttribute('placeholder', 'proxy.example.com');
    expect(screen.getByLabelText('代理端口')).toHaveAttribute('type', 'number');
    expect(screen.getByLabelText('代理端口')).toHaveAttribute('placeholder', '8080');
    const cardTitles = Array.from(document.querySelectorAll('.ant-card-head-title')).map(
      (title) => title.textContent,
    );
    expect(cardTitles).toEqual(['API 配置', '同步设置', '代理设置', '浏览器设置']);
    const note = screen.getByText('浏览器自动化设置将在未来版本中提供。');
    expect(note).toHaveClass('ant-typography-secondary');
    expect(note.tagName).toBe('DIV');
    expect(note).toHaveStyle({ color: '#5E6C79' });
    // Only the API address is required.
    expect(document.querySelectorAll('.ant-form-item-required')).toHaveLength(1);
    expect(screen.getByText('API 地址')).toHaveClass('ant-form-item-required');
    expect(saveButton()).toHaveClass('ant-btn-primary');
    expect(saveButton()).toHaveAttribute('type', 'submit');
  });

  it('offers the interval and proxy choices in order', async () => {
    const user = setupUser();
    renderWithProviders(<SettingsPage />);
    const titles = async (label: string) => {
      await user.click(screen.getByLabelText(label));
      return waitFor(() => {
        const id = screen.getByLabelText(label).getAttribute('aria-controls');
        const dropdown = id && document.getElementById(id)?.closest('.ant-select-dropdown');
        if (!dropdown) throw new Error('closed');
        return Array.from(dropdown.querySelectorAll('.ant-select-item-option')).map((o) =>
          o.getAttribute('title'),
        );
      });
    };
    expect(await titles('同步间隔（分钟）')).toEqual(['5 分钟', '15 分钟', '30 分钟', '1 小时']);
    expect(await titles('代理模式')).toEqual([
      '无代理',
      'ProxyManager',
      'BrightData',
      '自定义代理',
    ]);
  });

  it('shows the required message as soon as the API address is cleared, and then saves nothing', async () => {
    const user = setupUser();
    renderWithProviders(<SettingsPage />);
    await user.clear(screen.getByLabelText('API 地址'));
    await waitFor(() => expect(fieldError('请输入 API 地址')).not.toBeNull());
    await user.click(saveButton());
    await new Promise((resolve) => setTimeout(resolve, 700));
    expect(saveButton()).not.toHaveClass('ant-btn-loading');
    expect(toasts()).toHaveLength(0);
  });

  it('is busy for 500 ms, ignores further submits meanwhile, then confirms once and keeps the values', async () => {
    renderWithProviders(<SettingsPage />);
    const user = fakeTimerUser();
    await user.clear(screen.getByLabelText('代理主机'));
    await user.type(screen.getByLabelText('代理主机'), 'proxy.local');

    await user.click(saveButton());
    await elapse(0);
    expect(saveButton()).toHaveClass('ant-btn-loading');
    await user.click(saveButton());
    await user.type(screen.getByLabelText('代理主机'), '{Enter}');

    await elapse(499);
    expect(saveButton()).toHaveClass('ant-btn-loading');
    expect(toasts()).toHaveLength(0);

    await elapse(1);
    expect(saveButton()).not.toHaveClass('ant-btn-loading');
    expect(toasts()).toHaveLength(1);

    // A second save would have toasted by now.
    await elapse(600);
    expect(toasts()).toHaveLength(1);
    expect(snapshot().proxyHost).toBe('proxy.local');
  });

  it('accepts an API address of spaces only', async () => {
    renderWithProviders(<SettingsPage />);
    const user = fakeTimerUser();
    await user.clear(screen.getByLabelText('API 地址'));
    await user.type(screen.getByLabelText('API 地址'), '   ');
    await user.click(saveButton());
    await elapse(500);
    expect(fieldError('请输入 API 地址')).toBeNull();
    expect(toasts()).toHaveLength(1);
  });

  it('changes no other field when a proxy mode is chosen', async () => {
    const user = setupUser();
    renderWithProviders(<SettingsPage />);
    const before = snapshot();
    await chooseOption(user, '代理模式', '自定义代理');
    expect(snapshot()).toEqual({ ...before, proxyMode: '自定义代理' });
    expect(screen.getByLabelText('代理主机')).toBeEnabled();
    expect(screen.getByLabelText('代理端口')).toBeEnabled();
  });

  it('still confirms when the page is left during the wait, and comes back at the initial values', async () => {
    renderApp('/settings');
    const user = fakeTimerUser();
    await user.clear(screen.getByLabelText('API 地址'));
    await user.type(screen.getByLabelText('API 地址'), 'http://api.test');
    await user.click(saveButton());
    await elapse(0);
    await user.click(screen.getByText('仪表盘', { selector: 'a' }));
    expect(screen.queryByLabelText('API 地址')).toBeNull();

    await elapse(500);
    expect(toasts()).toHaveLength(1);

    await user.click(screen.getByText('设置', { selector: 'a' }));
    expect(snapshot().apiUrl).toBe('http://localhost:3000');
    expect(saveButton()).not.toHaveClass('ant-btn-loading');
  });
});
