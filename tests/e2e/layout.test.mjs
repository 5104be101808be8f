// The window on a 1366x768 screen without a window manager, and the
// dashboard's responsive layout as the window is resized.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { launchForFile } from './harness.mjs';
import { rowsOf } from './page.mjs';

const STAT_COLUMNS = '.app-content .ant-col:has(.ant-statistic)';

const app = launchForFile('layout', { greeted: true });

async function quickActionColumns() {
  return app.script(`const grid = document.querySelector('.platform-quick-actions');
                     return getComputedStyle(grid).gridTemplateColumns.split(' ').length`);
}

test('the window is fitted into the screen and keeps a 900 px minimum width', async () => {
  // 1366x768 with no frame: 9/10 of each side, centred.
  assert.deepEqual(await app.viewport(), { width: 1229, height: 691 });
  const rect = await app.driver.manage().window().getRect();
  assert.deepEqual({ x: rect.x, y: rect.y }, { x: 68, y: 38 });
  const size = await app.resize(575, 691);
  assert.equal(size.width, 900, 'the window went below its minimum width');
});

test('statistics stand four in a row from 992 px and two below', async () => {
  for (const [width, rows] of [
    [992, [4]],
    [991, [2, 2]],
    [1229, [4]],
  ]) {
    const size = await app.resize(width, 691);
    assert.equal(size.width, width, `could not resize to ${width}`);
    assert.deepEqual(await rowsOf(app, STAT_COLUMNS), rows, `at ${width} px`);
    if (width === 992) await app.screenshot('992x691-dashboard');
  }
});

test('quick actions take four columns above 900 px and two at 900', async () => {
  for (const [width, columns] of [
    [901, 4],
    [900, 2],
  ]) {
    const size = await app.resize(width, 691);
    assert.equal(size.width, width, `could not resize to ${width}`);
    assert.equal(await quickActionColumns(), columns, `at ${width} px`);
  }
  await app.screenshot('900x691-dashboard');
});
