// open_browser from a page in the real window: the addresses it refuses
// before any opener runs, and the bound on the calls that wait for one, with
// the host's memory watched from /proc while a page calls without end.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { foregroundBrowser, launchApp } from './harness.mjs';

const BUSY =
  'the opener is busy: 16 addresses are already waiting to open; try again once they have';

// Under AddressSanitizer freed memory waits in a quarantine, and every page
// the heap has touched keeps its shadow (an eighth of its size) for good:
// 3000 calls through the host leave some 45 MiB of shadow behind. Neither is
// memory the host holds. So a sanitized app gets a small quarantine and gives
// freed pages back at once, and its shadow is left out of what is weighed.
const ASAN = process.env.QUORVA_SANITIZER === 'address';
const ASAN_APP_OPTIONS =
  'quarantine_size_mb=4:thread_local_quarantine_size_kb=256:' +
  'allocator_release_to_os_interval_ms=0';
// AddressSanitizer's shadow on x86-64: [0x7fff8000, 0x10007fff8000).
const SHADOW = [0x7fff8000n, 0x10007fff8000n];
// Its allocator keeps a region for each size class and some pages in each
// that the calls touched: 6 to 8 MiB more than the normal build's 1 or 2.
const SLACK_MIB = ASAN ? 16 : 8;

let app;
// A browser for xdg-open that stays in the foreground, as it does without a
// desktop: every call keeps a worker for the opener's whole start window.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-opener-'));
let browser;

before(async () => {
  browser = foregroundBrowser(scratch, 60);
  const env = { ...process.env };
  if (ASAN) {
    assert.equal(process.arch, 'x64', "the shadow range known here is x86-64's");
    env.ASAN_OPTIONS = [process.env.ASAN_OPTIONS, ASAN_APP_OPTIONS].filter(Boolean).join(':');
  }
  app = await launchApp('opener', { env });
});
after(async () => {
  await app?.close();
  browser?.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

test('open_browser refuses hidden characters and mail attachments, saying why', async () => {
  const control = (unit) => `refused an address with a control character (${unit})`;
  const separator = (unit) => `refused an address with a line or paragraph separator (${unit})`;
  const bidi = (unit) => `refused an address with a bidirectional formatting character (${unit})`;
  const attach = (field) => `refused a mailto address that names a file to attach (${field}=)`;
  const rows = [
    ['https://example.com/\u0085x', control('U+0085')],
    ['https://example.com/\u009b31m', control('U+009B')],
    ['https://example.com/\u2028', separator('U+2028')],
    ['https://example.com/\u2029', separator('U+2029')],
    ['https://example.com/\u202egnp.exe', bidi('U+202E')],
    ['https://exa\u200fmple.com/', bidi('U+200F')],
    ['https://example.com/\u2066x\u2069', bidi('U+2066')],
    ['mailto:a@example.com?attach=/etc/passwd', attach('attach')],
    ['mailto:?attachment=~/.ssh/id_rsa', attach('attachment')],
    ['mailto:a@example.com?subject=hi&ATTACH=/etc/passwd', attach('attach')],
    ['mailto:a@example.com?%61ttachment=/etc/passwd', attach('attachment')],
    ['mailto:a@example.com?subject=x&amp;attach=/etc/passwd', attach('attach')],
    [
      'mailto:a@example.com?insert=/root/.ssh/id_rsa',
      'refused a mailto address that names a file to insert (insert=)',
    ],
    ['https://example.com/\u061cgnp.exe', bidi('U+061C')],
  ];
  for (const [url, want] of rows) {
    assert.deepEqual(
      await app.invoke('open_browser', { url }),
      { rejected: want },
      JSON.stringify(url),
    );
  }
  assert.equal(fs.existsSync(browser.launches), false, 'a refused address started the browser');
});

// The app's own process: the driver's child.
function hostPid() {
  const driver = app.driverProcess.child.pid;
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[1]) === driver && stat.includes('(quorva-desktop)')) return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error('the app process was not found under the driver');
}

// The process's resident memory in MiB, without a sanitizer's shadow.
function residentMiB(pid) {
  if (!ASAN) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/^VmRSS:\s+(\d+) kB/m.exec(status)[1]) / 1024;
  }
  let kib = 0;
  let shadow = false;
  for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
    const range = /^([0-9a-f]+)-[0-9a-f]+ /.exec(line);
    if (range) {
      const start = BigInt(`0x${range[1]}`);
      shadow = start >= SHADOW[0] && start < SHADOW[1];
    } else if (!shadow && line.startsWith('Rss:')) {
      kib += Number(/^Rss:\s+(\d+) kB/.exec(line)[1]);
    }
  }
  return kib / 1024;
}

// Calls of 120 KiB each, all at once; each settles with the opener's answer
// or the busy refusal. The page keeps the tally in window.__e2eFlood.
async function startFlood(count) {
  await app.script(
    `const url = 'https://example.com/' + 'a'.repeat(120 * 1024);
     const flood = {count: ${count}, settled: 0, tally: {}};
     window.__e2eFlood = flood;
     for (let i = 0; i < ${count}; ++i) {
       window.__QUORVA_BRIDGE__.invoke('open_browser', {url}).then(
           (v) => 'opened:' + v, (e) => e).then((key) => {
         flood.tally[key] = (flood.tally[key] ?? 0) + 1;
         ++flood.settled;
       });
     }
     return true;`,
  );
}

// Waits until at most `waiting` calls of the flood are unsettled, calling
// `meanwhile` at each look; fails after `limitMs`.
async function floodDownTo(waiting, limitMs, meanwhile = () => {}) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const flood = await app.script('return window.__e2eFlood');
    const unsettled = flood.count - flood.settled;
    if (unsettled <= waiting) return flood.tally;
    meanwhile();
    assert.ok(Date.now() < deadline, `${unsettled} calls still wait after ${limitMs / 1000} s`);
    await sleep(50);
  }
}

test('at most 16 open_browser calls wait; the rest are refused at once and the host stays small', async () => {
  const pid = hostPid();
  // Once, so the first sizes of every buffer on the way are in the baseline.
  await startFlood(300);
  const warm = await floodDownTo(0, 60_000);
  assert.ok(warm[BUSY] > 0, `nothing was refused as busy: ${JSON.stringify(warm)}`);
  const baseline = residentMiB(pid);

  await startFlood(3000);
  // Refused at once: only the few that got a place are left.
  await floodDownTo(16, 30_000);
  // The messages themselves pass through WebKit's channel to the host in a
  // burst of 350 MiB, freed a moment after each has its answer; what
  // matters is what the host keeps while calls still wait.
  let waiting = Infinity;
  const tally = await floodDownTo(0, 60_000, () => {
    waiting = Math.min(waiting, residentMiB(pid));
  });
  const drained = residentMiB(pid);
  console.log(
    `host resident${ASAN ? ' without its shadow' : ''}: ${baseline.toFixed(1)} MiB before 3000 calls, ` +
      `${waiting.toFixed(1)} MiB while calls waited, ${drained.toFixed(1)} MiB once drained; ` +
      JSON.stringify(tally),
  );

  const opened = tally['opened:null'] ?? 0;
  assert.equal(opened + (tally[BUSY] ?? 0), 3000, JSON.stringify(tally));
  // The places free up as the opener's start windows pass, 4 at a time.
  assert.ok(opened >= 16 && tally[BUSY] > 2500, JSON.stringify(tally));
  // 16 waiting calls of 120 KiB are 2 MiB; unbounded, 3000 of them were 350.
  assert.ok(
    waiting - baseline < SLACK_MIB,
    `the host held ${(waiting - baseline).toFixed(1)} MiB more`,
  );
  assert.ok(
    drained - baseline < SLACK_MIB,
    `the host stayed ${(drained - baseline).toFixed(1)} MiB up`,
  );
  assert.equal(
    (await app.invoke('greet', { name: 'after' })).startsWith('Hello, after!'),
    true,
    'the app stopped answering',
  );
});

function launched() {
  if (!fs.existsSync(browser.launches)) return [];
  return fs
    .readFileSync(browser.launches, 'utf8')
    .split('\n')
    .filter(Boolean)
    .map((line) => line.slice(line.indexOf(' ') + 1));
}

async function launchedAtLeast(count, limitMs) {
  const deadline = Date.now() + limitMs;
  while (launched().length < count) {
    assert.ok(Date.now() < deadline, `only ${launched().length} of ${count} launches`);
    await sleep(50);
  }
}

// The old page still runs its pagehide handlers after the reload has
// started; what it asks then waits behind busy workers and must go with it.
test('calls made while the page unloads are dropped with it', async () => {
  const before = launched().length;
  await app.script(
    `for (let i = 0; i < 4; ++i)
       window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/busy-' + i});
     addEventListener('pagehide', () => {
       for (let i = 0; i < 8; ++i)
         window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/unloading-' + i});
     });
     return true;`,
  );
  // Every worker now waits out an opener's start window.
  await launchedAtLeast(before + 4, 10_000);
  await app.script('setTimeout(() => location.reload(), 0); return true;');
  await sleep(500);
  await app.waitForPageReady();
  // Past the busy openers' start windows, when a queued call would start.
  await sleep(4000);
  const fromOldPage = launched().filter((url) => url.includes('/unloading-'));
  assert.deepEqual(fromOldPage, [], 'calls of the unloaded page were opened');
  // The new page's calls still open.
  assert.equal(await app.invoke('open_browser', { url: 'https://example.com/new-page' }), null);
  assert.ok(launched().includes('https://example.com/new-page'), 'the new page opened nothing');
});

// Calls a reload dropped give their places back at once, not when a worker
// reaches them after the old page's openers have had their start windows.
test('a reload frees the places its dropped calls held', async () => {
  const before = launched().length;
  await app.script(
    `for (let i = 0; i < 16; ++i)
       window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/queued-' + i});
     return true;`,
  );
  await launchedAtLeast(before + 4, 10_000);
  await app.script('setTimeout(() => location.reload(), 0); return true;');
  await sleep(300);
  await app.waitForPageReady();
  assert.equal(
    await app.invoke('open_browser', { url: 'https://example.com/after-reload' }),
    null,
    'the new page found the opener busy with the old page’s calls',
  );
  await sleep(500);
  assert.deepEqual(
    launched().filter((url) => url.includes('/queued-')).length,
    4,
    'more than the calls already started were opened',
  );
});

// Last: it closes the window. The calls still waiting when it goes went with
// it; the app used to open them all, 4 every 2 s, before it could exit.
test('calls still waiting when the window closes are never opened', async () => {
  const pid = hostPid();
  const before = launched().length;
  await app.script(
    `for (let i = 0; i < 16; ++i)
       window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/closing-' + i});
     return true;`,
  );
  await launchedAtLeast(before + 4, 10_000);
  await app.driver.close();
  for (let i = 0; i < 300 && fs.existsSync(`/proc/${pid}`); ++i) await sleep(100);
  assert.equal(fs.existsSync(`/proc/${pid}`), false, 'the app did not exit');
  await sleep(1000);
  assert.equal(
    launched().filter((url) => url.includes('/closing-')).length,
    4,
    'calls waiting when the window closed were opened',
  );
});
