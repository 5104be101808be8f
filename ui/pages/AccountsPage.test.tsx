import { describe, expect, it, vi } from 'vitest';
import { screen, waitFor, within } from '@testing-library/react';
import type { UserEvent } from '@testing-library/user-event';
import { AccountsPage } from './AccountsPage';
import {
  chooseOption,
  getButton,
  getDialog,
  openDialog,
  pressEscape,
  renderWithProviders,
  selectedLabel,
  setupUser,
} from '../test/render';
import { cellTexts, fieldError, tableRows } from '../test/queries';

const emptyText = '暂无账号，点击"添加账号"开始';

async function showDialog(user: UserEvent) {
  await user.click(getButton('添加账号'));
  return getDialog();
}

async function dialogClosed() {
  await waitFor(() => expect(openDialog()).toBeNull());
}

interface AccountInput {
  name: string;
  merchantId: string;
  platform?: string;
  marketplace: string;
}

async function addAccount(
  user: UserEvent,
  { name, merchantId, platform, marketplace }: AccountInput,
) {
  await showDialog(user);
  await user.type(screen.getByLabelText('账号名称'), name);
  if (platform) await chooseOption(user, '平台', platform);
  await user.type(screen.getByLabelText('商户ID'), merchantId);
  await chooseOption(user, '市场', marketplace);
  await user.click(getButton('添加', getDialog()));
  await dialogClosed();
}

describe('AccountsPage', () => {
  it('starts with the header and a table that shows only its own empty text', () => {
    renderWithProviders(<AccountsPage />);
    expect(screen.getByText('账号管理', { selector: 'h3' })).toBeInTheDocument();
    expect(getButton('添加账号')).toHaveClass('ant-btn-primary');
    expect(getButton('添加账号').querySelector('.anticon-plus')).not.toBeNull();
    expect(screen.getByText(emptyText)).toBeInTheDocument();
    expect(document.querySelector('.ant-table .ant-empty')).toBeNull();
    expect(document.querySelector('.ant-pagination')).toBeNull();
    expect(openDialog()).toBeNull();
    const headers = Array.from(document.querySelectorAll('.ant-table-thead th')).map(
      (th) => th.textContent,
    );
    expect(headers).toEqual(['名称', '商户ID', '平台', '市场', '状态', '上次同步', '操作']);
  });

  it('creates the dialog only when it is first opened, with Amazon chosen and the rest empty', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    expect(screen.queryByLabelText('账号名称')).toBeNull();

    const dialog = await showDialog(user);
    expect(
      within(dialog).getByText('添加账号', { selector: '.ant-modal-title' }),
    ).toBeInTheDocument();
    expect(dialog.querySelector('.ant-modal-footer')).toBeNull();
    expect(screen.getByLabelText('账号名称')).toHaveValue('');
    expect(screen.getByLabelText('账号名称')).toHaveAttribute('placeholder', '请输入账号名称');
    expect(screen.getByLabelText('商户ID')).toHaveValue('');
    expect(screen.getByLabelText('商户ID')).toHaveAttribute('placeholder', '请输入商户ID');
    expect(selectedLabel('平台')).toBe('Amazon');
    expect(selectedLabel('市场')).toBeNull();
    expect(
      within(dialog).getByText('请选择市场', { selector: '.ant-select-selection-placeholder' }),
    ).toBeInTheDocument();
    // Required on the combobox a screen reader announces, not on the select's wrapper.
    for (const label of ['平台', '市场']) {
      expect(screen.getByLabelText(label)).toHaveAttribute('aria-required', 'true');
      expect(screen.getByLabelText(label).closest('.ant-select')).not.toHaveAttribute(
        'aria-required',
      );
    }
    expect(dialog.querySelector('.ant-modal-close')).toHaveAttribute('aria-label', '关闭');
  });

  it('offers the platforms and marketplaces in order', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await showDialog(user);
    const optionTitles = async (label: string) => {
      await user.click(screen.getByLabelText(label));
      const listbox = await waitFor(() => {
        const id = screen.getByLabelText(label).getAttribute('aria-controls');
        const list = id && document.getElementById(id);
        if (!list) throw new Error('no list');
        return list.closest('.ant-select-dropdown') as HTMLElement;
      });
      return Array.from(listbox.querySelectorAll('.ant-select-item-option')).map((o) =>
        o.getAttribute('title'),
      );
    };
    expect(await optionTitles('平台')).toEqual(['Amazon', 'Walmart', 'eBay']);
    await user.keyboard('{Escape}');
    expect(await optionTitles('市场')).toEqual([
      '美国 (US)',
      '英国 (UK)',
      '德国 (DE)',
      '日本 (JP)',
    ]);
  });

  it('refuses an empty submit with the required messages and adds nothing', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    const dialog = await showDialog(user);
    await user.click(getButton('添加', dialog));
    await waitFor(() => expect(fieldError('请输入账号名称')).not.toBeNull());
    expect(fieldError('请输入商户ID')).not.toBeNull();
    expect(fieldError('请选择市场')).not.toBeNull();
    expect(fieldError('请选择平台')).toBeNull();
    expect(openDialog()).not.toBeNull();
    expect(tableRows()).toHaveLength(0);
  });

  it('adds accounts as the last row, closes and resets the dialog, and confirms with a toast', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await addAccount(user, { name: 'Shop A', merchantId: 'M-1', marketplace: '英国 (UK)' });
    expect(await screen.findByText('账号添加成功')).toBeInTheDocument();
    // Raised through the app's context, the toast is styled by the app's theme:
    // its styles carry the same theme hash as the page's own components.
    const themeHash = (element: Element | null) =>
      Array.from(element?.classList ?? []).find((name) => name.startsWith('css-'));
    expect(themeHash(document.querySelector('.ant-message'))).toBe(
      themeHash(getButton('添加账号')),
    );
    await addAccount(user, {
      name: 'Shop B',
      merchantId: 'M-2',
      platform: 'eBay',
      marketplace: '美国 (US)',
    });

    expect(tableRows()).toHaveLength(2);
    const [first, second] = tableRows();
    expect(cellTexts(first).slice(0, 6)).toEqual([
      'Shop A',
      'M-1',
      'AMAZON',
      'A1F83G8C2ARO7P',
      'disconnected',
      '-',
    ]);
    expect(cellTexts(second).slice(0, 6)).toEqual([
      'Shop B',
      'M-2',
      'EBAY',
      'ATVPDKIKX0DER',
      'disconnected',
      '-',
    ]);
    expect(within(first).getByText('AMAZON')).toHaveClass('ant-tag-orange');
    expect(within(second).getByText('EBAY')).toHaveClass('ant-tag-green');
    const status = within(second).getByText('disconnected');
    expect(status).toHaveClass('ant-tag');
    expect(status.className).not.toMatch(/ant-tag-(success|error|processing|warning)/);
    expect(getButton('同步', second).querySelector('.anticon-sync')).not.toBeNull();
    expect(getButton('删除', second)).toHaveClass('ant-btn-dangerous');
    expect(getButton('删除', second).querySelector('.anticon-delete')).not.toBeNull();

    // Reopened after a successful add, the form is back at its initial values.
    await showDialog(user);
    expect(screen.getByLabelText('账号名称')).toHaveValue('');
    expect(screen.getByLabelText('商户ID')).toHaveValue('');
    expect(selectedLabel('平台')).toBe('Amazon');
    expect(selectedLabel('市场')).toBeNull();
    expect(fieldError('请输入账号名称')).toBeNull();
  });

  it('gives accounts added within one millisecond ids of their own', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      const created = new Date(2026, 0, 2, 3, 4, 5).getTime();
      vi.setSystemTime(created);
      const user = setupUser();
      renderWithProviders(<AccountsPage />);
      await addAccount(user, { name: 'Shop A', merchantId: 'M-1', marketplace: '美国 (US)' });
      await addAccount(user, { name: 'Shop A', merchantId: 'M-1', marketplace: '美国 (US)' });
      expect(tableRows().map((row) => row.getAttribute('data-row-key'))).toEqual([
        String(created),
        String(created + 1),
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('stores names made of spaces and duplicate accounts exactly as typed', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await addAccount(user, { name: '   ', merchantId: '  ', marketplace: '日本 (JP)' });
    await addAccount(user, { name: '   ', merchantId: '  ', marketplace: '日本 (JP)' });
    expect(tableRows()).toHaveLength(2);
    for (const row of tableRows()) {
      expect(cellTexts(row).slice(0, 2)).toEqual(['   ', '  ']);
    }
  });

  it.each([
    ['取消', (user: UserEvent) => user.click(getButton('取消', getDialog()))],
    [
      'the close button',
      (user: UserEvent) => user.click(getDialog().querySelector('.ant-modal-close')!),
    ],
    ['Esc', async () => pressEscape()],
    [
      'a click outside',
      (user: UserEvent) => user.click(document.querySelector('.ant-modal-wrap')!),
    ],
  ])('closed with %s, the dialog keeps what was typed and its messages', async (_how, close) => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await showDialog(user);
    await user.type(screen.getByLabelText('账号名称'), 'draft');
    await user.click(getButton('添加', getDialog()));
    await waitFor(() => expect(fieldError('请输入商户ID')).not.toBeNull());

    await close(user);
    await dialogClosed();
    expect(tableRows()).toHaveLength(0);

    await showDialog(user);
    expect(screen.getByLabelText('账号名称')).toHaveValue('draft');
    expect(fieldError('请输入商户ID')).not.toBeNull();
  });

  it('submits with Enter in a text field', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await showDialog(user);
    await user.type(screen.getByLabelText('账号名称'), 'Enter Shop');
    await chooseOption(user, '市场', '德国 (DE)');
    await user.type(screen.getByLabelText('商户ID'), 'M-9{Enter}');
    await dialogClosed();
    expect(tableRows()).toHaveLength(1);
    expect(cellTexts(tableRows()[0])[3]).toBe('A1PA6795UKMFR9');
  });

  it('puts the eleventh account on a second page and stays on the page shown', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    for (let i = 1; i <= 11; i += 1) {
      await addAccount(user, { name: `Shop ${i}`, merchantId: `M-${i}`, marketplace: '美国 (US)' });
    }
    expect(tableRows().map((row) => cellTexts(row)[0])).toEqual(
      Array.from({ length: 10 }, (_, i) => `Shop ${i + 1}`),
    );
    expect(document.querySelector('.ant-pagination')).not.toBeNull();
    expect(document.querySelector('.ant-pagination-options')).toBeNull();
    await user.click(screen.getByTitle('2'));
    expect(tableRows().map((row) => cellTexts(row)[0])).toEqual(['Shop 11']);
  }, 120_000);

  it('changes nothing when a row action is clicked', async () => {
    const user = setupUser();
    renderWithProviders(<AccountsPage />);
    await addAccount(user, { name: 'Shop A', merchantId: 'M-1', marketplace: '美国 (US)' });
    const before = cellTexts(tableRows()[0]);
    await user.click(getButton('同步', tableRows()[0]));
    await user.click(getButton('删除', tableRows()[0]));
    expect(tableRows()).toHaveLength(1);
    expect(cellTexts(tableRows()[0])).toEqual(before);
    expect(openDialog()).toBeNull();
  });
});
