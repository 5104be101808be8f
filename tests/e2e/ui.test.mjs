// xvfb-screen: 1920x1080x24
// What a user sees and does in the real window. The screen is large enough
// for the window to keep its declared 1280x800, so the screenshots show the
// pages at that size.
import assert from 'node:assert/strict';
import { beforeEach, test } from 'node:test';

import { By, GREETING, launchForFile } from './harness.mjs';
import {
  choose,
  clickButton,
  dismissOverlays,
  goTo,
  inputValue,
  pageTitle,
  rowsOf,
  selectedMenuItems,
  settled,
  tablePlaceholder,
  tableRows,
  typeInto,
  waitForToast,
} from './page.mjs';

const app = launchForFile('ui');
beforeEach(async () => {
  if (app.driver) await dismissOverlays(app);
});

async function siderWidth() {
  return app.script(
    `return Math.round(document.querySelector('.ant-layout-sider').getBoundingClientRect().width)`,
  );
}
async function logoText() {
  return app.script(`return document.querySelector('.app-logo').textContent`);
}
async function waitForSider(width) {
  await app.waitFor(
    `return Math.round(document.querySelector('.ant-layout-sider').getBoundingClientRect().width) === arguments[0]`,
    `the side menu did not become ${width} px wide`,
    10_000,
    width,
  );
}

test('the window opens on the dashboard at its declared size', async () => {
  assert.deepEqual(await app.viewport(), { width: 1280, height: 800 });
  assert.equal(await app.path(), '/');
  assert.deepEqual(await selectedMenuItems(app), ['仪表盘']);
  assert.equal(await logoText(), 'Quorva Platform');
  assert.equal(await siderWidth(), 200);
  assert.equal(await pageTitle(app), '仪表盘');
  await app.findByText('.ant-card', GREETING, 10_000);
  assert.deepEqual(
    await rowsOf(app, '.app-content .ant-col:has(.ant-statistic)'),
    [4],
    'the four statistics share one row at 1280 px',
  );
  await app.screenshot('1280x800-dashboard');
});

test("the first screen takes Ant Design's styles from the stylesheet", async () => {
  // Ant Design adds a style element (marked with its hash) for each style it
  // does not find ready. The build extracts the first screen's into the
  // stylesheet, with the map that tells Ant Design they are there; a map that
  // no longer matches (another theme, another version) would leave the look
  // as it is and quietly bring back every style element.
  await app.findByText('.ant-card', GREETING, 10_000);
  const generated = await app.script(
    `return Array.from(document.querySelectorAll('style[data-css-hash]'), (style) =>
       style.textContent.slice(0, 80))`,
  );
  assert.deepEqual(generated, [], 'styles the first screen generated in the page');
});

test('the menu shows each page without reloading the document', async () => {
  await app.script(`window.__e2eMarker = 'same document'`);
  const pages = [
    ['/accounts', '账号管理', '账号管理'],
    ['/tasks', '任务中心', '任务中心'],
    ['/browser', '浏览器', '浏览器管理'],
    ['/settings', '设置', '设置'],
    ['/', '仪表盘', '仪表盘'],
  ];
  for (const [path, item, title] of pages) {
    await goTo(app, path);
    await app.waitFor(
      `const h = document.querySelector('.app-content h3'); return h && h.textContent === arguments[0]`,
      `${path} did not show ${title}`,
      10_000,
      title,
    );
    assert.deepEqual(await selectedMenuItems(app), [item], path);
    assert.equal(
      await app.script('return window.__e2eMarker'),
      'same document',
      `${path} reloaded the page`,
    );
  }
  // Back on the dashboard, which asks the host again.
  await app.findByText('.ant-card', GREETING, 10_000);
});

test('the side menu collapses to 80 px with the logo P, across pages', async () => {
  const trigger = await app.driver.findElement(By.css('.ant-layout-sider-trigger'));
  await trigger.click();
  await waitForSider(80);
  assert.equal(await logoText(), 'P');
  assert.ok(
    await app.script(`return !!document.querySelector('.ant-layout-sider-trigger .anticon-right')`),
    'the trigger shows the right arrow while collapsed',
  );

  await goTo(app, '/tasks');
  assert.equal(await siderWidth(), 80, 'collapsed state lost on navigation');
  assert.equal(await logoText(), 'P');
  await app.screenshot('1280x800-tasks-collapsed-menu');

  await app.driver.findElement(By.css('.ant-layout-sider-trigger')).click();
  await waitForSider(200);
  assert.equal(await logoText(), 'Quorva Platform');
  assert.ok(
    await app.script(`return !!document.querySelector('.ant-layout-sider-trigger .anticon-left')`),
  );
});

test('adding an account shows its row and the toast', async () => {
  await goTo(app, '/accounts');
  assert.deepEqual(await tablePlaceholder(app), {
    text: '暂无账号，点击"添加账号"开始',
    pictures: 0,
  });

  await clickButton(app, '添加账号', '.app-content');
  const modal = await settled(app, '.ant-modal');
  assert.equal(await app.text(await modal.findElement(By.css('.ant-modal-title'))), '添加账号');
  assert.equal(
    await app.script(
      `return document.querySelector('.ant-modal .ant-select-selection-item').textContent`,
    ),
    'Amazon',
  );
  await typeInto(app, '账号名称', 'Shop One');
  await typeInto(app, '商户ID', 'M-123');
  await choose(app, '市场', '美国 (US)');
  await app.screenshot('1280x800-accounts-dialog');

  await clickButton(app, '添加', '.ant-modal');
  await app.waitFor(
    `return document.querySelectorAll('.app-content .ant-table-tbody tr.ant-table-row').length === 1`,
    'the account row did not appear',
  );
  await waitForToast(app, '账号添加成功');
  const [row] = await tableRows(app);
  assert.deepEqual(row.slice(0, 6), [
    'Shop One',
    'M-123',
    'AMAZON',
    'ATVPDKIKX0DER',
    'disconnected',
    '-',
  ]);
  assert.match(row[6], /同步\s*删除/);
  await app.waitFor(
    `return !document.querySelector('.ant-modal-wrap') ||
                     getComputedStyle(document.querySelector('.ant-modal-wrap')).display === 'none'`,
    'the dialog did not close',
  );
  await app.screenshot('1280x800-accounts-row');
});

test('creating tasks puts the newest first, pending at 0%', async () => {
  await goTo(app, '/tasks');
  assert.deepEqual(await tablePlaceholder(app), { text: '暂无任务', pictures: 0 });

  for (const type of ['评论采集', 'ASIN 详情采集']) {
    await clickButton(app, '创建任务', '.app-content');
    await settled(app, '.ant-modal');
    assert.equal(await inputValue(app, '目标数量'), '100');
    await choose(app, '任务类型', type);
    await clickButton(app, '创建', '.ant-modal');
    await app.waitFor(
      `return document.querySelector('.app-content .ant-table-tbody tr.ant-table-row td')
                         ?.innerText.trim() === arguments[0]`,
      `${type} is not the first row`,
      10_000,
      type,
    );
    await app.waitFor(
      `return !document.querySelector('.ant-modal-wrap') ||
                       getComputedStyle(document.querySelector('.ant-modal-wrap')).display === 'none'`,
      'the dialog did not close',
    );
  }
  const rows = await tableRows(app);
  assert.equal(rows.length, 2);
  for (const [row, type] of [
    [rows[0], 'ASIN 详情采集'],
    [rows[1], '评论采集'],
  ]) {
    assert.deepEqual([row[0], row[1], row[2], row[4]], [type, 'pending', '0%', '开始']);
    assert.ok(row[3].length > 0, 'creation time shown');
  }
  await app.screenshot('1280x800-tasks');
});

test('browser sessions are created, started and stopped', async () => {
  await goTo(app, '/browser');
  await app.findByText('.ant-card', '暂无浏览器会话');
  const address = await app.script(
    `return document.querySelector('.app-content .ant-card input').value`,
  );
  assert.match(address, /^https:\/\/(www\.)?amazon\.com\/?$/);

  for (let i = 0; i < 3; i++) await clickButton(app, '新建会话', '.app-content');
  const sessions = () =>
    app.script(
      `return [...document.querySelectorAll('.app-content .ant-list-item')].map((item) => ({
         title: item.querySelector('.ant-list-item-meta-title').innerText.replace(/\\s+/g, ' ').trim(),
         tag: item.querySelector('.ant-tag').textContent,
         description: item.querySelector('.ant-list-item-meta-description').innerText.replace(/\\s+/g, ' ').trim(),
         action: item.querySelector('button').innerText.replace(/\\s+/g, ''),
       }))`,
    );
  await app.waitFor(
    `return document.querySelectorAll('.app-content .ant-list-item').length === 3`,
    'three sessions were not listed',
  );
  assert.deepEqual(
    (await sessions()).map((s) => [s.title, s.tag, s.description, s.action]),
    [
      ['Browser 1 idle', 'idle', 'URL: 未启动', '启动'],
      ['Browser 2 idle', 'idle', 'URL: 未启动', '启动'],
      ['Browser 3 idle', 'idle', 'URL: 未启动', '启动'],
    ],
  );

  const buttonOf = (n) =>
    app.driver.findElement(
      By.xpath(
        `(//*[contains(@class,'app-content')]//li[contains(@class,'ant-list-item')])[${n}]//button`,
      ),
    );
  await (await buttonOf(2)).click();
  await (await buttonOf(3)).click();
  await app.waitFor(
    `return document.querySelectorAll('.app-content .ant-list-item .ant-tag-success').length === 2`,
    'sessions 2 and 3 did not start',
  );
  await (await buttonOf(3)).click();
  await app.waitFor(
    `return document.querySelectorAll('.app-content .ant-list-item .ant-tag-error').length === 1`,
    'session 3 did not stop',
  );

  const states = await sessions();
  assert.deepEqual(
    states.map((s) => [s.tag, s.description, s.action]),
    [
      ['idle', 'URL: 未启动', '启动'],
      ['running', `URL: ${address}`, '停止'],
      ['stopped', `URL: ${address}`, '启动'],
    ],
  );
  await app.screenshot('1280x800-sessions');
});

test('saving the settings shows a spinner, then the toast', async () => {
  await goTo(app, '/settings');
  await app.findByText('.ant-card', 'API 配置');
  await app.screenshot('1280x800-settings');
  // Record the button's loading state as it happens instead of racing it.
  await app.script(`
    const button = [...document.querySelectorAll('.app-content button')].find((b) => b.textContent.includes('保存设置'));
    window.__e2eLoadingSeen = false;
    new MutationObserver(() => {
      if (button.classList.contains('ant-btn-loading')) window.__e2eLoadingSeen = true;
    }).observe(button, {attributes: true, subtree: true, childList: true});`);
  await clickButton(app, '保存设置', '.app-content');
  await waitForToast(app, '设置已保存');
  assert.equal(
    await app.script('return window.__e2eLoadingSeen'),
    true,
    'the save button never showed its spinner',
  );
  assert.equal(
    await app.script(`return document.querySelectorAll('.app-content .ant-btn-loading').length`),
    0,
  );
});

test('a reload on /accounts comes back on the accounts screen', async () => {
  await goTo(app, '/accounts');
  await app.script(`window.__e2eMarker = 'before reload'`);
  await app.driver.navigate().refresh();
  await app.waitForPageReady();
  assert.equal(
    await app.script('return window.__e2eMarker ?? null'),
    null,
    'the document was not reloaded',
  );
  assert.equal(await app.path(), '/accounts');
  await app.waitFor(
    `const h = document.querySelector('.app-content h3'); return h && h.textContent === '账号管理'`,
    'the accounts page did not come back',
  );
  assert.deepEqual(await selectedMenuItems(app), ['账号管理']);
});

test('a path without a route leaves the content empty and highlights nothing', async () => {
  const contentState = () =>
    app.script(
      `const c = document.querySelector('.app-content');
       return {children: c.children.length, text: c.innerText.trim(),
               selected: document.querySelectorAll('.ant-menu-item-selected').length}`,
    );
  await app.script(
    `history.pushState(null, '', '/nope'); dispatchEvent(new PopStateEvent('popstate'))`,
  );
  await app.waitFor(
    `return document.querySelector('.app-content').children.length === 0`,
    'the content area did not empty',
  );
  assert.deepEqual(await contentState(), { children: 0, text: '', selected: 0 });

  await app.driver.get('quorva://localhost/nope');
  await app.waitForPageReady();
  assert.equal(await app.path(), '/nope');
  assert.deepEqual(await contentState(), { children: 0, text: '', selected: 0 });

  // A trailing slash still finds the page, but the highlight compares text.
  await app.script(
    `history.pushState(null, '', '/accounts/'); dispatchEvent(new PopStateEvent('popstate'))`,
  );
  await app.waitFor(
    `const h = document.querySelector('.app-content h3'); return h && h.textContent === '账号管理'`,
    '/accounts/ did not show the accounts page',
  );
  assert.deepEqual(await selectedMenuItems(app), []);
});

// The colour of the icon of the toast reading `text`, and whether it is hidden
// from screen readers.
async function toastIcon(text) {
  return app.script(
    `const notice = [...document.querySelectorAll('.ant-message-notice')]
         .find((n) => n.innerText.trim() === arguments[0]);
       const icon = notice.querySelector('.anticon');
       return {colour: getComputedStyle(icon).color, hidden: icon.getAttribute('aria-hidden')}`,
    text,
  );
}

const COLOR_SUCCESS = 'rgb(40, 115, 83)'; // the theme's colorSuccess, #287353

test('opened at a path with a trailing slash, a page keeps its records when its own menu item is clicked', async () => {
  await app.driver.get('quorva://localhost/accounts/');
  await app.waitForPageReady();
  await app.findByText('.app-content h3', '账号管理');
  await clickButton(app, '添加账号', '.app-content');
  await settled(app, '.ant-modal');
  // Lower case: the driver's typed capitals are not what this test is about.
  await typeInto(app, '账号名称', 'slash shop');
  await typeInto(app, '商户ID', 'm-7');
  await choose(app, '市场', '美国 (US)');
  await clickButton(app, '添加', '.ant-modal');
  await waitForToast(app, '账号添加成功');
  assert.deepEqual(await toastIcon('账号添加成功'), { colour: COLOR_SUCCESS, hidden: 'true' });
  await app.waitFor(
    `return [...document.querySelectorAll('.ant-modal-wrap')]
         .every((w) => getComputedStyle(w).display === 'none')`,
    'the dialog did not close',
  );
  await goTo(app, '/accounts');
  assert.deepEqual(
    (await tableRows(app)).map((row) => row[0]),
    ['slash shop'],
    'the accounts page lost its row',
  );
  assert.deepEqual(await selectedMenuItems(app), ['账号管理']);

  await app.driver.get('quorva://localhost/browser/');
  await app.waitForPageReady();
  await app.findByText('.app-content h3', '浏览器管理');
  await clickButton(app, '新建会话', '.app-content');
  await app.findByText('.app-content .ant-list-item', 'Browser 1');
  await goTo(app, '/browser');
  assert.equal(
    await app.script(`return document.querySelectorAll('.app-content .ant-list-item').length`),
    1,
    'the sessions page lost its session',
  );
  await app.screenshot('1280x800-sessions-after-own-item');
});

test("the settings toast's icon takes the theme's colorSuccess", async () => {
  await goTo(app, '/settings');
  await app.findByText('.ant-card', 'API 配置');
  await clickButton(app, '保存设置', '.app-content');
  await waitForToast(app, '设置已保存');
  assert.deepEqual(await toastIcon('设置已保存'), { colour: COLOR_SUCCESS, hidden: 'true' });
  await app.screenshot('1280x800-settings-toast');
});
