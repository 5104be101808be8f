// A window request far beyond what the display can hold leaves the app up.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { GREETING, launchForFile } from './harness.mjs';

const app = launchForFile('faults', { greeted: true });

test('a 100000 x 100000 window is held to 8192 px a side, and the app keeps answering', async () => {
  // The driver waits some seconds for a size the window never reaches, and on
  // a busy machine it may then call the request failed. What counts is below.
  await app.driver
    .manage()
    .window()
    .setRect({ width: 100_000, height: 100_000 })
    .catch(() => {});
  const rect = await app.driver.manage().window().getRect();
  // More than the screen holds, but not what would take gigabytes to draw.
  assert.ok(rect.width <= 8192 && rect.height <= 8192, JSON.stringify(rect));
  assert.equal(await app.invoke('greet', { name: 'Quorva User' }), GREETING);
  await app.findByText('.ant-card', GREETING);
  await app.resize(1280, 720);
});
