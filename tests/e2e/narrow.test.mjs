// xvfb-screen: 639x480x24
// On a screen this narrow the fitted window is 575 px wide, below the
// small-screen breakpoint of the dashboard's statistics. The table pages are
// checked there and at 900 px, the narrowest the window gets on a larger screen.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { Key } from 'selenium-webdriver';

import { launchForFile } from './harness.mjs';
import {
  choose,
  clickButton,
  goTo,
  narrowLayoutFaults,
  rowsOf,
  settled,
  typeInto,
  waitForToast,
} from './page.mjs';

const STAT_COLUMNS = '.app-content .ant-col:has(.ant-statistic)';

const app = launchForFile('narrow', { greeted: true });

test('at 575 px the statistics stack one per row, at 576 px two', async () => {
  // 639 * 9 / 10 = 575; 480 * 9 / 10 = 432.
  assert.deepEqual(await app.viewport(), { width: 575, height: 432 });
  assert.deepEqual(await rowsOf(app, STAT_COLUMNS), [1, 1, 1, 1]);
  await app.screenshot('575x432-dashboard');

  const size = await app.resize(576, 432);
  assert.equal(size.width, 576, 'could not widen the window to 576 px');
  assert.deepEqual(await rowsOf(app, STAT_COLUMNS), [2, 2]);
});

// 65 characters without a space to break at.
const LONG_NAME = 'NorthAmericanMarketplaceFlagshipStore-HomeKitchenAndOutdoorGoods1';
const LONG_URL = `https://www.amazon.com/s?k=${'stainless-steel-kitchen-utensil-set-'.repeat(4)}`;
const WIDTHS = [575, 900];

async function addAccount(name) {
  await clickButton(app, '添加账号', '.app-content');
  await settled(app, '.ant-modal-content');
  await typeInto(app, '账号名称', name);
  await typeInto(app, '商户ID', 'A2EUQ1WTGCTBG2');
  await choose(app, '市场', '德国 (DE)');
  await clickButton(app, '添加', '.ant-modal-content');
  await waitForToast(app, '账号添加成功');
  await app.waitFor(
    `return !document.querySelector('.ant-modal-wrap:not([style*="display: none"])')`,
    'the dialog did not close',
  );
}

async function checkWidths(page) {
  for (const width of WIDTHS) {
    const size = await app.resize(width, 432);
    assert.equal(size.width, width, `could not resize to ${width}`);
    assert.deepEqual(await narrowLayoutFaults(app), [], `${page} at ${width} px`);
    await app.screenshot(`${width}-${page}`);
  }
}

test('the accounts table scrolls within its card and cuts a long name with the full name on hover', async () => {
  await goTo(app, '/accounts');
  await addAccount(LONG_NAME);
  await addAccount('Shop B');
  await app.waitFor(`return !document.querySelector('.ant-message-notice')`, 'the toasts stayed');
  await checkWidths('accounts');
  // Scrolled to its end inside the card, the table shows its row buttons whole.
  await app.script(`const s = document.querySelector('.ant-table-content');
                    s.scrollLeft = s.scrollWidth;`);
  await app.screenshot('900-accounts-scrolled');
  const name = await app.script(
    `const cell = document.querySelector('.ant-table-tbody tr.ant-table-row td');
       const text = cell.querySelector('[title]');
       return text && {title: text.title, shown: text.innerText, cut: text.scrollWidth > text.clientWidth,
                       inCell: text.getBoundingClientRect().right <= cell.getBoundingClientRect().right};`,
  );
  assert.deepEqual(name, { title: LONG_NAME, shown: LONG_NAME, cut: true, inCell: true });
});

test('the tasks table keeps its progress bar and scrolls within its card', async () => {
  await app.resize(900, 432);
  await goTo(app, '/tasks');
  await clickButton(app, '创建任务', '.app-content');
  await settled(app, '.ant-modal-content');
  await choose(app, '任务类型', '卖家信息采集');
  await clickButton(app, '创建', '.ant-modal-content');
  await app.waitFor(
    `return document.querySelectorAll('.ant-table-tbody tr.ant-table-row').length === 1`,
    'no task row',
  );
  await checkWidths('tasks');
});

test('a session started with a long address stays inside its card', async () => {
  await app.resize(900, 432);
  await goTo(app, '/browser');
  const address = await app.find('.app-content .ant-card input');
  await address.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  await address.sendKeys(LONG_URL);
  await clickButton(app, '新建会话', '.app-content');
  await clickButton(app, '启动', '.ant-list');
  await app.findByText('.ant-list-item', LONG_URL.slice(0, 40));
  await checkWidths('browser');
});

test('the dashboard and the settings form never make the content area scroll sideways', async () => {
  for (const page of ['/settings', '/']) {
    await goTo(app, page);
    for (const width of WIDTHS) {
      await app.resize(width, 432);
      assert.deepEqual(await narrowLayoutFaults(app), [], `${page} at ${width} px`);
    }
  }
});
