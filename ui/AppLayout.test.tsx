import { beforeAll, describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import {
  getButton,
  loadPages,
  loadPagesTimeout,
  openDialog,
  renderApp,
  setupUser,
} from './test/render';

const menu = [
  { href: '/', label: '仪表盘', icon: 'dashboard', heading: '仪表盘' },
  { href: '/accounts', label: '账号管理', icon: 'shop', heading: '账号管理' },
  { href: '/tasks', label: '任务中心', icon: 'robot', heading: '任务中心' },
  { href: '/browser', label: '浏览器', icon: 'global', heading: '浏览器管理' },
  { href: '/settings', label: '设置', icon: 'setting', heading: '设置' },
];

function heading() {
  return document.querySelector('.app-content h3')?.textContent ?? null;
}

function selectedItems() {
  return Array.from(document.querySelectorAll('.ant-menu-item-selected')).map(
    (item) => item.textContent,
  );
}

function sider() {
  return document.querySelector<HTMLElement>('.app-sider')!;
}

function logo() {
  return document.querySelector('.app-logo')?.textContent;
}

function trigger() {
  return document.querySelector<HTMLElement>('.ant-layout-sider-trigger')!;
}

describe('AppLayout', () => {
  beforeAll(loadPages, loadPagesTimeout);

  it('opens on the dashboard with its menu item highlighted and the full logo', () => {
    renderApp('/');
    expect(heading()).toBe('仪表盘');
    expect(selectedItems()).toEqual(['仪表盘']);
    expect(logo()).toBe('Quorva Platform');
    expect(document.querySelector('.app-layout')).toHaveClass('ant-layout');
    expect(sider()).toHaveClass('ant-layout-sider-dark');
    expect(sider().style.width).toBe('200px');
    const content = document.querySelector<HTMLElement>('.app-content')!;
    expect(content).toHaveClass('ant-layout-content');
    expect(content.style.background).toBe('rgb(243, 244, 245)');
    expect(document.querySelector('.ant-menu')).toHaveClass('ant-menu-light', 'ant-menu-inline');
  });

  it('lists the five menu items in order, each a link with its icon', () => {
    renderApp('/');
    const items = Array.from(document.querySelectorAll<HTMLElement>('.ant-menu-item'));
    expect(
      items.map((item) => ({
        href: item.querySelector('a')?.getAttribute('href'),
        label: item.textContent,
        icon: item.querySelector('.anticon')?.getAttribute('aria-label'),
      })),
    ).toEqual(menu.map(({ href, label, icon }) => ({ href, label, icon })));
  });

  it('shows each page from its menu link and highlights that item', async () => {
    const user = setupUser();
    renderApp('/');
    for (const { label, heading: title } of [...menu.slice(1), menu[0]]) {
      await user.click(screen.getByText(label, { selector: 'a' }));
      expect(heading()).toBe(title);
      expect(selectedItems()).toEqual([label]);
    }
  });

  it.each([
    ['/accounts/', '账号管理'],
    ['/ACCOUNTS', '账号管理'],
    ['/nowhere', null],
  ])('at %s shows %s and highlights no item', (path, title) => {
    renderApp(path);
    expect(heading()).toBe(title);
    expect(selectedItems()).toEqual([]);
    if (title === null) expect(document.querySelector('.app-content')).toBeEmptyDOMElement();
  });

  it('collapses to icons with the short logo, keeps that across pages, and expands again', async () => {
    const user = setupUser();
    renderApp('/');
    expect(trigger().querySelector('.anticon-left')).not.toBeNull();

    await user.click(trigger());
    expect(sider()).toHaveClass('ant-layout-sider-collapsed');
    expect(sider().style.width).toBe('80px');
    expect(logo()).toBe('P');
    expect(trigger().querySelector('.anticon-right')).not.toBeNull();
    expect(document.querySelector('.ant-menu')).toHaveClass('ant-menu-inline-collapsed');

    await user.click(document.querySelector<HTMLElement>('.ant-menu-item a[href="/tasks"]')!);
    expect(heading()).toBe('任务中心');
    expect(logo()).toBe('P');

    await user.click(trigger());
    expect(sider()).not.toHaveClass('ant-layout-sider-collapsed');
    expect(sider().style.width).toBe('200px');
    expect(logo()).toBe('Quorva Platform');
    expect(trigger().querySelector('.anticon-left')).not.toBeNull();
  });

  it('works from the keyboard: a named collapse button, and Enter on a menu item follows its link', async () => {
    const user = setupUser();
    renderApp('/');
    const button = trigger().querySelector('button')!;
    expect(button).toHaveAttribute('aria-label', '收起菜单');
    button.focus();
    await user.keyboard('{Enter}');
    expect(sider()).toHaveClass('ant-layout-sider-collapsed');
    expect(button).toHaveAttribute('aria-label', '展开菜单');

    const item = document.querySelector('.ant-menu-item a[href="/accounts"]')!.closest('li')!;
    fireEvent.keyDown(item, { key: 'Enter', keyCode: 13, which: 13 });
    expect(heading()).toBe('账号管理');
  });

  it.each(['/browser/', '/BROWSER', '/browser?from=link', '/browser/?from=link'])(
    'opened at %s, a page keeps its records when its own menu item is clicked',
    async (path) => {
      const user = setupUser();
      renderApp(path);
      await user.click(getButton('新建会话'));
      await user.click(screen.getByText('浏览器', { selector: 'a' }));
      expect(screen.getByText('Browser 1')).toBeInTheDocument();
      expect(selectedItems()).toEqual(['浏览器']);
    },
  );

  it('names the page in the document title, and moves the focus to its title only on a change of page', async () => {
    const user = setupUser();
    renderApp('/');
    expect(document.title).toBe('仪表盘 - Quorva Desktop');
    expect(document.activeElement).toBe(document.body);

    for (const { label, heading: title } of [menu[1], menu[3], menu[0]]) {
      const link = screen.getByText(label, { selector: 'a' });
      await user.click(link);
      expect(document.title).toBe(`${title} - Quorva Desktop`);
      const focused = document.activeElement as HTMLElement;
      expect(focused.tagName).toBe('H3');
      expect(focused.textContent).toBe(title);
      expect(focused.tabIndex).toBe(-1);
    }

    // The item of the page shown: the page stays, and so does the focus.
    const link = screen.getByText('仪表盘', { selector: 'a' });
    link.focus();
    await user.click(link);
    expect(document.activeElement).toBe(link);
  });

  it('names no page in the title where no route matches', () => {
    renderApp('/nowhere');
    expect(document.title).toBe('Quorva Desktop');
  });

  it('drops a page state when the route is left, and keeps it when its own item is clicked', async () => {
    const user = setupUser();
    renderApp('/browser');
    await user.click(getButton('新建会话'));
    await user.clear(screen.getByPlaceholderText('输入 URL'));
    await user.type(screen.getByPlaceholderText('输入 URL'), 'https://example.org');

    await user.click(screen.getByText('浏览器', { selector: 'a' }));
    expect(screen.getByText('Browser 1')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('输入 URL')).toHaveValue('https://example.org');

    await user.click(screen.getByText('账号管理', { selector: 'a' }));
    await user.click(getButton('添加账号'));
    await user.type(screen.getByLabelText('账号名称'), 'draft');
    await user.click(screen.getByText('浏览器', { selector: 'a' }));

    expect(screen.queryByText('Browser 1')).toBeNull();
    expect(screen.getByText('暂无浏览器会话')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('输入 URL')).toHaveValue('https://www.amazon.com');

    await user.click(screen.getByText('账号管理', { selector: 'a' }));
    await waitFor(() => expect(openDialog()).toBeNull());
    await user.click(getButton('添加账号'));
    expect(screen.getByLabelText('账号名称')).toHaveValue('');
  });
});
