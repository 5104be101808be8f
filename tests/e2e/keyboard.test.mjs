// xvfb-screen: 1920x1080x24
// Each page's main flow with the keyboard alone: real key presses through
// WebDriver's actions, Tab to reach a control, its keys to use it. Every
// control reached must show where the focus is.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';

import { Key } from 'selenium-webdriver';

import { launchForFile } from './harness.mjs';
import { dismissOverlays, settled, tableRows, waitForToast } from './page.mjs';

const app = launchForFile('keyboard');
// Each walk starts with nothing focused, as after a click on the page's background.
beforeEach(async () => {
  if (!app.driver) return;
  await dismissOverlays(app);
  await app.script('document.activeElement?.blur()');
});

async function press(...keys) {
  await app.driver
    .actions()
    .sendKeys(...keys)
    .perform();
}

async function chord(modifier, key) {
  await app.driver.actions().keyDown(modifier).sendKeys(key).keyUp(modifier).perform();
}

// What has the focus: its accessible name as a user hears it (aria-label, else
// its text), or the text of the label that names the field.
async function focused() {
  return app.script(`
    const e = document.activeElement;
    if (!e || e === document.body) return {name: ''};
    const label = e.id ? document.querySelector('label[for="' + e.id + '"]') : null;
    const name = e.getAttribute('aria-label') || e.innerText || e.value || '';
    return {name: name.replace(/\\s+/g, ''), label: label ? label.innerText : null};`);
}

// Whether the focus shows: the drawn outline, shadow or border of the focused
// element or of the box around it (up to three levels up) differs from how
// they look once the focus has left. The focus is put back after.
async function focusShows() {
  const look = `const looks = [];
    for (let n = window.__e2eFocused, up = 0; n && up < 4; n = n.parentElement, up++) {
      const s = getComputedStyle(n);
      const outline = s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0;
      const shadow = s.boxShadow.split(/,(?![^(]*\\))/).filter((part) =>
          !/rgba\\([^)]*,\\s*0\\)/.test(part) && /[1-9]/.test(part.replace(/rgba?\\([^)]*\\)/, '')));
      looks.push([outline ? s.outlineWidth + ' ' + s.outlineColor : '', shadow.join(),
                  parseFloat(s.borderTopWidth) > 0 ? s.borderColor : ''].join('|'));
    }
    return looks;`;
  await app.script('window.__e2eFocused = document.activeElement');
  // Ant Design's select shows its focus from a 10 ms timer, and the settle
  // could end before the transition that timer starts.
  await app.script('return new Promise((done) => setTimeout(() => done(true), 50))');
  await app.settle();
  const withFocus = await app.script(look);
  // A dialog takes back a focus that leaves it: park it on the dialog's own box.
  await app.script(`const e = window.__e2eFocused;
    const box = e.closest('.ant-modal')?.querySelector('div[tabindex="0"]');
    if (box) box.focus(); else e.blur();`);
  // Some controls drop their focused look a moment after the blur.
  let shows = false;
  try {
    await app.driver.wait(async () => {
      const without = await app.script(look);
      shows = withFocus.some((l, i) => l !== without[i]);
      return shows;
    }, 2_000);
  } catch {
    // it looks the same without the focus
  }
  await app.script('window.__e2eFocused.focus()');
  await app.settle();
  return shows;
}

// Presses Tab (or shift+Tab) until the focus is on a control named `name`, or
// a form field labelled `name`, and checks that the focus shows there.
async function tabTo(name, { back = false, limit = 40 } = {}) {
  const seen = [];
  for (let i = 0; i < limit; i++) {
    if (back) await chord(Key.SHIFT, Key.TAB);
    else await press(Key.TAB);
    const now = await focused();
    seen.push(now.label || now.name);
    if (now.name === name.replace(/\s+/g, '') || now.label === name) {
      if (!(await focusShows())) {
        const shot = await app.screenshot(`keyboard-no-focus-${i}`);
        assert.fail(`${name} has the focus but does not show it; see ${shot}`);
      }
      return;
    }
  }
  assert.fail(`Tab never reached ${name}; it went through: ${seen.join(' | ')}`);
}

async function dialogShown(shown) {
  await app.waitFor(
    `return [...document.querySelectorAll('.ant-modal-wrap')]
         .some((w) => getComputedStyle(w).display !== 'none') === arguments[0] &&
       !document.querySelector('.ant-modal.ant-zoom-enter, .ant-modal.ant-zoom-leave')`,
    `the dialog did not ${shown ? 'open' : 'close'}`,
    10_000,
    shown,
  );
  await app.settle();
}

async function enterOpensDialog() {
  await press(Key.ENTER);
  await dialogShown(true);
}

const OPEN_LIST = '.ant-select-dropdown:not(.ant-select-dropdown-hidden)';

// The list of the select labelled `label`, opened with the down arrow; `downs`
// more presses move through its options and Enter takes the one reached.
async function pickWithKeys(label, downs) {
  await tabTo(label);
  await press(Key.ARROW_DOWN);
  await settled(app, OPEN_LIST);
  await press(...Array(downs).fill(Key.ARROW_DOWN), Key.ENTER);
}

// The dialog closes and gives the focus back to the control that opened it.
async function dialogClosesTo(opener) {
  await dialogShown(false);
  await app.waitFor(
    `return (document.activeElement?.innerText || '').replace(/\\s+/g, '') === arguments[0]`,
    `the focus did not return to ${opener}`,
    5_000,
    opener,
  );
}

async function route(path) {
  await app.waitFor(
    'return location.pathname === arguments[0]',
    `the route did not become ${path}`,
    10_000,
    path,
  );
}

// Tab to the menu link `item` and follow it.
async function openPage(item, path) {
  await tabTo(item);
  await press(Key.ENTER);
  await route(path);
}

async function siderBecomes(width) {
  await app.waitFor(
    `const sider = document.querySelector('.ant-layout-sider');
       return Math.round(sider.getBoundingClientRect().width) === arguments[0]`,
    `the side menu did not become ${width} px wide`,
    10_000,
    width,
  );
}

test('the side menu and its collapse trigger', async () => {
  await openPage('账号管理', '/accounts');
  await tabTo('收起菜单');
  await app.screenshot('keyboard-menu-trigger');
  await press(Key.ENTER);
  await siderBecomes(80);
  assert.equal((await focused()).name, '展开菜单');
  await press(' ');
  await siderBecomes(200);
  await tabTo('仪表盘', { back: true });
  await press(Key.ENTER);
  await route('/');

  // The menu itself is a stop too, on the current page's item: its arrow keys
  // move between the items.
  await app.script('document.activeElement?.blur()');
  await press(Key.TAB);
  assert.equal(await app.script('return document.activeElement.getAttribute("role")'), 'menu');
  assert.ok(await focusShows(), 'the menu does not show the focus');
  await press(Key.ARROW_DOWN);
  await app.waitFor(
    `return document.activeElement.innerText.trim() === '账号管理'`,
    'the down arrow did not move to 账号管理',
  );
  assert.ok(await focusShows(), 'the item reached with the arrow keys does not show the focus');
  await press(Key.ENTER);
  await route('/accounts');
});

test('accounts: open, fill, cancel, Escape and submit the add dialog', async () => {
  await openPage('账号管理', '/accounts');
  await tabTo('添加账号');
  await enterOpensDialog();
  await tabTo('账号名称');
  await press('Shop One');
  await press(Key.ESCAPE);
  await dialogClosesTo('添加账号');

  await enterOpensDialog();
  await tabTo('商户ID');
  await press('M-1');
  await pickWithKeys('市场', 0);
  await tabTo('取消');
  await press(Key.ENTER);
  await dialogClosesTo('添加账号');

  await enterOpensDialog();
  await tabTo('添加');
  await press(Key.ENTER);
  await waitForToast(app, '账号添加成功');
  await dialogClosesTo('添加账号');
  const [row] = await tableRows(app);
  assert.deepEqual(row.slice(0, 4), ['Shop One', 'M-1', 'AMAZON', 'ATVPDKIKX0DER']);
  await tabTo('同步');
  await tabTo('删除');
});

test('tasks: create a task from the dialog', async () => {
  await openPage('任务中心', '/tasks');
  await tabTo('创建任务');
  await enterOpensDialog();
  await pickWithKeys('任务类型', 1);
  await tabTo('目标数量');
  await press(Key.ARROW_UP);
  await tabTo('创建');
  await press(Key.ENTER);
  await dialogClosesTo('创建任务');
  const [row] = await tableRows(app);
  assert.deepEqual([row[0], row[1], row[2]], ['评论采集', 'pending', '0%']);
  await tabTo('开始');
  await app.screenshot('keyboard-tasks');
});

test('sessions: create, start and stop a session', async () => {
  await openPage('浏览器', '/browser');
  await tabTo('新建会话');
  await press(Key.ENTER);
  await app.findByText('.app-content .ant-list-item', 'Browser 1');
  await tabTo('启动');
  await press(Key.ENTER);
  await settled(app, '.app-content .ant-tag-success');
  // The item's one button now stops it, and keeps the focus.
  assert.equal((await focused()).name, '停止');
  await press(Key.ENTER);
  await settled(app, '.app-content .ant-tag-error');
  await app.screenshot('keyboard-sessions');
});

test('settings: edit the form and save', async () => {
  await openPage('设置', '/settings');
  await tabTo('API 地址');
  await chord(Key.CONTROL, 'a');
  await press(Key.BACK_SPACE);
  await app.findByText('.ant-form-item-explain-error', '请输入 API 地址');
  await press('http://127.0.0.1:3000');
  await tabTo('自动同步');
  await press(' ');
  await app.waitFor(
    'return !document.querySelector(".app-content .ant-switch-checked")',
    'the switch stayed on',
  );
  await pickWithKeys('代理模式', 1);
  await tabTo('保存设置');
  await app.screenshot('keyboard-settings');
  await press(Key.ENTER);
  await waitForToast(app, '设置已保存');
});

test('a page opened from the menu is announced: its title takes the focus and names the document', async () => {
  const { mappedWindows } = await import('./xscreen.mjs');
  await openPage('任务中心', '/tasks');
  await app.waitFor(
    `const e = document.activeElement; return e.tagName === 'H3' && e.textContent === '任务中心'`,
    'the focus did not move to the page title',
  );
  assert.equal(await app.driver.getTitle(), '任务中心 - Quorva Desktop');
  // The window keeps the title the manifest gives it.
  const names = mappedWindows().map((w) => w.name);
  assert.ok(names.includes('Quorva Desktop'), `windows: ${names.join(', ')}`);
  assert.ok(!names.some((name) => name.includes('任务中心')), `windows: ${names.join(', ')}`);
  await app.screenshot('keyboard-page-title-focused');
  // From the title, Tab goes on to the page's own controls.
  await press(Key.TAB);
  assert.equal((await focused()).name, '创建任务');

  // Choosing the page's own item again announces nothing: the focus stays.
  await tabTo('任务中心', { back: true });
  await press(Key.ENTER);
  await app.settle();
  assert.equal((await focused()).name, '任务中心');
});

test('Tab goes round the page and round a dialog, with no stop between the last control and the first', async () => {
  await openPage('账号管理', '/accounts');
  await tabTo('添加账号');
  // The empty accounts page has no control after its button: on to the menu.
  await press(Key.TAB);
  assert.equal(await app.script('return document.activeElement.getAttribute("role")'), 'menu');
  await chord(Key.SHIFT, Key.TAB);
  assert.equal((await focused()).name, '添加账号');

  await enterOpensDialog();
  await tabTo('取消');
  await press(Key.TAB);
  assert.equal((await focused()).name, '关闭', 'Tab after 取消 did not come round to 关闭');
  await chord(Key.SHIFT, Key.TAB);
  assert.equal((await focused()).name, '取消', 'shift+Tab from 关闭 did not go round to 取消');
  await press(Key.ESCAPE);
  await dialogClosesTo('添加账号');
});
