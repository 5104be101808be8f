// xvfb-screen: 639x480x24
// On a screen this narrow the fitted window is 575 px wide, below the
// small-screen breakpoint of the dashboard's statistics.
import assert from 'node:assert/strict';
import {after, before, test} from 'node:test';

import {launchApp} from './harness.mjs';
import {rowsOf} from './page.mjs';

const GREETING = 'Hello, Quorva User! Welcome to Quorva Desktop.';
const STAT_COLUMNS = '.app-content .ant-col:has(.ant-statistic)';

let app;
before(async () => {
  app = await launchApp('narrow');
  await app.findByText('.ant-card', GREETING, 10_000);
});
after(async () => {
  await app?.close();
});

test('at 575 px the statistics stack one per row, at 576 px two', async () => {
  // 639 * 9 / 10 = 575; 480 * 9 / 10 = 432.
  assert.deepEqual(await app.viewport(), {width: 575, height: 432});
  assert.deepEqual(await rowsOf(app, STAT_COLUMNS), [1, 1, 1, 1]);
  await app.screenshot('575x432-dashboard');

  const size = await app.resize(576, 432);
  assert.equal(size.width, 576, 'could not widen the window to 576 px');
  assert.deepEqual(await rowsOf(app, STAT_COLUMNS), [2, 2]);
});
