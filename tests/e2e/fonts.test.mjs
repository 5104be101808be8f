// xvfb-screen: 1920x1080x24
// The web processes' own fontconfig file (the system's configuration, then
// the family names no installed font has, deleted) changes no glyph: every
// page, pixel for pixel, as the first start draws it with the system's
// configuration alone and as the next start draws it with the file the first
// one built, in the users' locale and in C. The spinning icon's box is left
// out of the comparison.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { launchApp } from './harness.mjs';
import { goTo } from './page.mjs';
import { readPng } from './png.mjs';

const PAGES = ['/', '/accounts', '/tasks', '/browser', '/settings'];
const APP_ID = 'com.quorva.desktop';

// The web processes whose environment names `conf` as their fontconfig file.
function webProcessesUsing(conf) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const argv0 = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0];
      if (!argv0.endsWith('WebKitWebProcess')) continue;
      const env = fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
      if (env.includes(`FONTCONFIG_FILE=${conf}`)) found.push(Number(pid));
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

// Waits until nothing moves but the spinning icon: the menu's and the cards'
// transitions after a click would otherwise be caught halfway.
async function transitionsDone(app) {
  await app.waitFor(
    `return document.getAnimations().every((a) => a.playState !== 'running' ||
       (a.effect && a.effect.target && a.effect.target.closest &&
        a.effect.target.closest('.anticon-spin')))`,
    'the page kept moving',
    10_000,
  );
}

// Every page's screenshot, taken again until two in a row agree outside
// the spinning icon, and the boxes of what spins on it.
async function everyPage(app, tag) {
  const shots = [];
  for (const page of PAGES) {
    if (page !== (await app.path())) await goTo(app, page);
    await transitionsDone(app);
    const spinning = await app.script(
      `return [...document.querySelectorAll('.anticon-spin')].map((e) => {
         const r = e.getBoundingClientRect();
         return [r.left - 2, r.top - 2, r.right + 2, r.bottom + 2];
       })`,
    );
    const name = page === '/' ? 'dashboard' : page.slice(1);
    let png = readPng(await app.screenshot(`fonts-${tag}-${name}`));
    for (let i = 0; i < 5; i++) {
      const again = readPng(await app.screenshot(`fonts-${tag}-${name}`));
      const moved = differingPixels(png, again, spinning).length;
      png = again;
      if (!moved) break;
    }
    shots.push({ page, spinning, png });
  }
  return shots;
}

function differingPixels(a, b, masks) {
  assert.deepEqual([a.width, a.height, a.channels], [b.width, b.height, b.channels]);
  const masked = (x, y) => masks.some(([l, t, r, bo]) => x >= l && x < r && y >= t && y < bo);
  const off = [];
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const i = (y * a.width + x) * a.channels;
      if (a.pixels.compare(b.pixels, i, i + a.channels, i, i + a.channels) === 0) continue;
      if (!masked(x, y)) off.push([x, y]);
    }
  }
  return off;
}

for (const locale of ['zh_CN.UTF-8', 'C.UTF-8']) {
  test(`every page draws the same with the app's fontconfig file, in ${locale}`, async () => {
    const cache = fs.mkdtempSync(path.join(process.env.XDG_CACHE_HOME, 'fonts-'));
    const env = { ...process.env, LANG: locale, LC_ALL: locale, XDG_CACHE_HOME: cache };
    const dir = path.join(cache, APP_ID, 'fontconfig');
    const conf = path.join(dir, 'fonts.conf');

    // The first start has no file: the system's configuration, as the user's.
    let app = await launchApp(`fonts-first-${locale}`, { env });
    let before;
    try {
      assert.deepEqual(webProcessesUsing(conf), []);
      before = await everyPage(app, `system-${locale}`);
      // It builds the file in the background for the next start.
      for (let i = 0; i < 300 && !fs.existsSync(path.join(dir, 'fonts.stamp')); i++)
        await sleep(100);
      assert.ok(fs.existsSync(path.join(dir, 'fonts.stamp')), 'the first start built no file');
    } finally {
      await app.close();
    }
    assert.match(fs.readFileSync(conf, 'utf8'), /mode="delete"/, 'the file deletes no name');

    app = await launchApp(`fonts-next-${locale}`, { env });
    try {
      assert.notDeepEqual(webProcessesUsing(conf), [], 'the web process does not use the file');
      const after = await everyPage(app, `file-${locale}`);
      for (const [i, shot] of after.entries()) {
        const off = differingPixels(before[i].png, shot.png, [
          ...before[i].spinning,
          ...shot.spinning,
        ]);
        assert.deepEqual(off.slice(0, 10), [], `${shot.page}: ${off.length} pixels differ`);
      }
    } finally {
      await app.close();
    }
  });
}
