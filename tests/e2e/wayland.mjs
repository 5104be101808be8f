// The app as a native Wayland client of a headless Weston (scripts/with-weston,
// which says in QUORVA_WESTON_OUTPUT what output it made). The compositor
// places the window; the fit only sizes it, title bar included.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { artifactsDir, greeting, launchForFile } from './harness.mjs';
import { boundsOnBackground, readPng } from './png.mjs';

// {width, height, scale} of the output, in physical pixels.
function output() {
  const match = /^(\d+)x(\d+)@(\d+)$/.exec(process.env.QUORVA_WESTON_OUTPUT ?? '');
  assert.ok(
    match && process.env.WAYLAND_DISPLAY && !process.env.DISPLAY,
    'not run under scripts/with-weston',
  );
  const [width, height, scale] = match.slice(1).map(Number);
  return { width, height, scale };
}

// The whole output as the compositor shows it, window decoration included.
function captureOutput(name) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-capture-'));
  try {
    execFileSync('weston-screenshooter', [], { cwd: dir, stdio: 'ignore', timeout: 10_000 });
    const [file] = fs.readdirSync(dir).filter((f) => f.endsWith('.png'));
    assert.ok(file, 'weston-screenshooter wrote no capture');
    const kept = path.join(artifactsDir('e2e-screenshots'), `${name}.png`);
    fs.copyFileSync(path.join(dir, file), kept);
    return readPng(kept);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

export function waylandTests(name) {
  const { width, height, scale } = output();
  const app = launchForFile(name, { greeted: true });

  test('the page answers through the bridge', async () => {
    assert.equal(await app.invoke('greet', { name: 'Wayland' }), greeting('Wayland'));
    assert.equal((await app.invoke('get_system_info')).os, 'linux');
  });

  test('the fitted window, title bar included, takes 9/10 of the output', async () => {
    const viewport = await app.viewport(); // logical pixels
    await app.settle();
    const capture = captureOutput(`${name}-${width}x${height}-dashboard`);
    assert.deepEqual({ width: capture.width, height: capture.height }, { width, height });
    const window = boundsOnBackground(capture);
    assert.ok(window, 'nothing on the output');
    // 9/10 of each side in whole logical pixels, whole and inside the output.
    const share = (side) => Math.floor(((side / scale) * 9) / 10) * scale;
    assert.deepEqual(
      { width: window.width, height: window.height },
      { width: share(width), height: share(height) },
    );
    assert.equal(viewport.width * scale, window.width, 'GTK draws no side frame');
    const titleBar = window.height / scale - viewport.height;
    assert.ok(titleBar >= 20 && titleBar <= 80, `a title bar of ${titleBar} logical px`);
  });
}
