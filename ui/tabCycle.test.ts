import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fireEvent } from '@testing-library/react';
import { installTabCycle } from './tabCycle';

// A page with a menu and two controls, and an open dialog whose box carries
// Ant Design's two focus guards around its content.
function fixture() {
  document.body.innerHTML = `
    <ul tabindex="0" id="menu"><li><a href="/" id="link">仪表盘</a></li></ul>
    <main><h3 tabindex="-1" id="title">账号管理</h3><button id="add">添加账号</button>
      <p id="text">暂无账号</p><button id="off" disabled>x</button></main>
    <div role="dialog" id="dialog">
      <div tabindex="0" id="box"><button id="close">关闭</button><input id="name">
        <button id="cancel">取消</button></div>
      <div tabindex="0" id="guard"></div>
    </div>`;
}

const byId = (id: string) => document.getElementById(id)!;

// Presses Tab (or shift+Tab) where the focus is; whether the app took it.
function tab(shift = false): boolean {
  const target = document.activeElement ?? document.body;
  return !fireEvent.keyDown(target, { key: 'Tab', shiftKey: shift });
}

describe('the Tab round', () => {
  let uninstall: () => void;
  beforeEach(() => {
    fixture();
    uninstall = installTabCycle();
  });
  afterEach(() => {
    uninstall();
    document.body.innerHTML = '';
  });

  it.each([
    // [focused, shift, where the focus goes, or null where the browser moves it]
    ['add', false, 'menu'],
    ['title', false, null],
    ['menu', true, 'add'],
    ['link', true, null],
    ['link', false, null],
    ['cancel', false, 'close'],
    ['close', true, 'cancel'],
    ['box', true, 'cancel'],
    ['box', false, null],
    ['name', false, null],
  ] as const)('from #%s (shift %s) goes to %s', (from, shift, to) => {
    const start = byId(from);
    start.focus();
    const taken = tab(shift);
    expect(taken).toBe(to !== null);
    expect(document.activeElement).toBe(to === null ? start : byId(to));
  });

  it('goes round from the title when it is the last thing on the page', () => {
    byId('add').remove();
    byId('title').focus();
    expect(tab()).toBe(true);
    expect(document.activeElement).toBe(byId('menu'));
  });

  it('starts where the user last clicked when nothing has the focus', () => {
    fireEvent.pointerDown(byId('text'));
    expect(tab()).toBe(true);
    expect(document.activeElement).toBe(byId('menu'));

    (document.activeElement as HTMLElement).blur();
    fireEvent.pointerDown(byId('title'));
    expect(tab()).toBe(false);
  });

  it('takes shift+Tab whose key is unidentified by its code', () => {
    byId('close').focus();
    expect(
      !fireEvent.keyDown(byId('close'), { key: 'Unidentified', code: 'Tab', shiftKey: true }),
    ).toBe(true);
    expect(document.activeElement).toBe(byId('cancel'));
  });

  it('leaves Tab with a modifier, or in the middle of a composition, alone', () => {
    byId('add').focus();
    expect(!fireEvent.keyDown(byId('add'), { key: 'Tab', ctrlKey: true })).toBe(false);
    expect(!fireEvent.keyDown(byId('add'), { key: 'Tab', isComposing: true })).toBe(false);
    expect(document.activeElement).toBe(byId('add'));
  });
});
