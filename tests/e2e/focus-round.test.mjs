// xvfb-screen: 1920x1080x24
// Tab in the release build, which WebDriver cannot drive. There WebKit hands
// the focus to the window when Tab goes past the page's last control, and the
// window has nothing else to give it to: one press would land nowhere. So the
// keys are real X key presses (xdotool) and what counts is what the X server
// shows (xwd): a press after which the window looks as it does with the focus
// on nothing is a stop where the focus does not show.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { artifactsDir } from './harness.mjs';
import { captureScreen, mappedWindows, pressKeys, region } from './xscreen.mjs';

const RELEASE = process.env.QUORVA_RELEASE_BINARY;

async function waitFor(what, check, timeout = 20_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} (waited ${timeout} ms)`);
    await sleep(200);
  }
}

// The window's pixels once they hold still for half a second.
async function stillWindow(box) {
  return waitFor('the window did not hold still', async () => {
    const first = region(captureScreen(), box);
    await sleep(500);
    return region(captureScreen(), box) === first && first;
  });
}

// A click at (x, y), and the pointer back to rest at `rest`.
function clickAt(x, y, rest) {
  execFileSync('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
  execFileSync('xdotool', ['mousemove', ...rest.map(String)]);
}

// Presses `key` `count` times; the presses after which the window looks as
// `nothing` does.
async function blindStops(box, nothing, key, count) {
  const blind = [];
  for (let i = 1; i <= count; i++) {
    pressKeys(key);
    await sleep(600);
    if (region(captureScreen(), box) === nothing) blind.push(i);
  }
  return blind;
}

test(
  'Tab and shift+Tab never stop where the focus does not show, on the page or in its dialog',
  { skip: RELEASE && fs.existsSync(RELEASE) ? false : 'no release build (make package builds it)' },
  async () => {
    const log = fs.openSync(path.join(artifactsDir('logs'), 'focus-round.app.log'), 'w');
    const app = spawn(RELEASE, [], { stdio: ['ignore', log, log] });
    fs.closeSync(log);
    const exited = new Promise((resolve) => app.once('exit', resolve));
    try {
      const win = await waitFor('no window named Quorva Desktop', () =>
        mappedWindows().find((w) => w.name === 'Quorva Desktop' && w.width > 100),
      );
      const box = { x: win.x, y: win.y, width: win.width, height: win.height };
      // The dashboard's spinning icon never holds still: just give it time.
      await sleep(3000);

      // The accounts item, second in the menu under the 64 px logo; then the
      // pointer rests in the content's empty bottom corner, where it changes
      // nothing and keeps the keyboard's focus on the window.
      const corner = [win.x + win.width - 8, win.y + win.height - 8];
      clickAt(win.x + 100, win.y + 64 + 4 + 40 + 4 + 20, corner);
      // The page's title has the focus now, and shows none.
      const page = await stillWindow(box);
      assert.deepEqual(await blindStops(box, page, 'Tab', 9), [], 'Tab on the page');
      assert.deepEqual(await blindStops(box, page, 'shift+Tab', 9), [], 'shift+Tab on the page');

      // 添加账号, at the right of the page's header, opens the dialog, whose
      // box then has the focus and shows none.
      clickAt(win.x + win.width - 80, win.y + 40, corner);
      const dialog = await stillWindow(box);
      assert.deepEqual(await blindStops(box, dialog, 'Tab', 9), [], 'Tab in the dialog');
      assert.deepEqual(
        await blindStops(box, dialog, 'shift+Tab', 9),
        [],
        'shift+Tab in the dialog',
      );
    } finally {
      app.kill('SIGTERM');
      await Promise.race([exited, sleep(3000)]);
      if (app.exitCode === null && app.signalCode === null) app.kill('SIGKILL');
    }
  },
);
