// xvfb-screen: 1366x768x24
// Typing into the accounts dialog in a Chinese session, through each input
// method a user may have. Keys are real X key presses, and what counts is what
// the X server shows (the web view's own snapshot would paint afresh and hide
// a window that has stopped drawing). Each method runs with a session bus, its
// daemons and a home of its own, started here and ended by their ids.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { artifactsDir, launchApp } from './harness.mjs';
import { clickButton, goTo, settled } from './page.mjs';
import { captureScreen, darkPixels, mappedWindows, pressKeys, region } from './xscreen.mjs';

const PINYIN = ['n', 'i', 'h', 'a', 'o'];

const METHODS = [
  // No input-method server: GTK's XIM module with Xlib's own local method.
  { name: 'xim', module: 'xim', keys: ['a', 'b', 'c'], text: 'abc' },
  {
    name: 'fcitx5',
    module: 'fcitx',
    xmodifiers: '@im=fcitx',
    start: startFcitx,
    ready: fcitxReady,
    keys: PINYIN,
    commit: ['space'],
    text: '你好',
  },
  {
    name: 'ibus',
    module: 'ibus',
    xmodifiers: '@im=ibus',
    start: startIbus,
    ready: ibusReady,
    keys: PINYIN,
    commit: ['space'],
    text: '你好',
  },
];

class Processes {
  constructor(logs, prefix) {
    this.logs = logs;
    this.prefix = prefix;
    this.children = [];
  }

  spawn(name, command, args, env, { stdout } = {}) {
    const log = fs.openSync(path.join(this.logs, `${this.prefix}-${name}.log`), 'w');
    const child = spawn(command, args, { env, stdio: ['ignore', stdout ?? log, log] });
    fs.closeSync(log);
    child.once('error', () => {});
    const exited = new Promise((resolve) => child.once('exit', resolve));
    this.children.push({ child, exited });
    return child;
  }

  // Last started, first ended: the daemons before the bus they use. Then
  // whatever else runs in this session's home (the app, what the daemons
  // started themselves, such as IBus's engines) is given time to finish:
  // each saves its data on the way out.
  async end(home) {
    for (const { child, exited } of this.children.reverse()) {
      if (child.exitCode !== null || child.signalCode !== null) continue;
      child.kill('SIGTERM');
      if (!(await Promise.race([exited.then(() => true), sleep(3000).then(() => false)]))) {
        child.kill('SIGKILL');
        await exited;
      }
    }
    for (let i = 0; i < 100 && inSession(home).length; i++) await sleep(100);
    for (const pid of inSession(home)) process.kill(pid, 'SIGKILL');
  }
}

// The running processes whose HOME is this session's.
function inSession(home) {
  const mark = `HOME=${home}\0`;
  const found = [];
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const environ = fs.readFileSync(`/proc/${name}/environ`, 'latin1');
      if (!environ.startsWith(mark) && !environ.includes(`\0${mark}`)) continue;
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      if (stat[stat.lastIndexOf(')') + 2] !== 'Z') found.push(Number(name));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

async function until(check, what, timeout = 10_000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} (waited ${timeout} ms)`);
    await sleep(150);
  }
}

function succeeds(command, args, env) {
  try {
    return execFileSync(command, args, {
      env,
      stdio: ['ignore', 'pipe', 'ignore'],
      timeout: 20_000,
    })
      .toString()
      .trim();
  } catch {
    return null;
  }
}

// A session bus of the method's own, as a desktop session has.
async function startBus(processes, env) {
  const bus = processes.spawn(
    'dbus',
    'dbus-daemon',
    ['--session', '--nofork', '--print-address=1'],
    env,
    {
      stdout: 'pipe',
    },
  );
  let address = '';
  bus.stdout.on('data', (chunk) => (address += chunk));
  return until(() => address.includes('\n') && address.trim(), 'the session bus did not start');
}

// fcitx5 with pinyin as the group's input method, on from the start.
async function startFcitx(processes, env) {
  const dir = path.join(env.XDG_CONFIG_HOME, 'fcitx5');
  fs.mkdirSync(dir, { recursive: true });
  fs.writeFileSync(
    path.join(dir, 'profile'),
    `[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=pinyin\n\n` +
      `[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n` +
      `[Groups/0/Items/1]\nName=pinyin\nLayout=\n\n[GroupOrder]\n0=Default\n`,
  );
  fs.writeFileSync(
    path.join(dir, 'config'),
    '[Behavior]\nActiveByDefault=True\nShareInputState=No\n',
  );
  // Only what typing pinyin needs: no other front ends, no network.
  const off = 'ibusfrontend,xim,fcitx4frontend,clipboard,notificationitem,kimpanel,emoji,spell';
  processes.spawn('fcitx5', 'fcitx5', [`--disable=${off}`], env);
  await until(() => succeeds('fcitx5-remote', [], env) !== null, 'fcitx5 did not come up');
}

// The focused field has pinyin on.
async function fcitxReady(env) {
  await until(
    () => succeeds('fcitx5-remote', ['-n'], env) === 'pinyin',
    'fcitx5 did not switch the field to pinyin',
  );
}

// IBus with libpinyin as the engine, and its own panel for the candidates.
async function startIbus(processes, env) {
  const ibusEnv = { ...env, GSETTINGS_BACKEND: 'memory' };
  processes.spawn(
    'ibus-daemon',
    'ibus-daemon',
    ['--panel=disable', '--config=/usr/libexec/ibus-memconf', '--emoji-extension=disable'],
    ibusEnv,
  );
  await until(() => succeeds('ibus', ['address'], ibusEnv), 'ibus-daemon did not come up');
  processes.spawn('ibus-panel', '/usr/libexec/ibus-ui-gtk3', [], ibusEnv);
  await ibusEngine(env, 'libpinyin');
}

// The focused field's context takes the global engine when the engine changes;
// before that it may still hold none and pass the keys through as they are.
async function ibusReady(env) {
  for (const engine of ['xkb:us::eng', 'libpinyin']) await ibusEngine(env, engine);
}

// `ibus engine NAME` may time out (and fail) while the engine starts: what
// counts is the engine the daemon holds afterwards.
async function ibusEngine(env, engine) {
  const ibusEnv = { ...env, GSETTINGS_BACKEND: 'memory' };
  await until(
    () => {
      succeeds('ibus', ['engine', engine], ibusEnv);
      return succeeds('ibus', ['engine'], ibusEnv) === engine;
    },
    `IBus did not take ${engine} as its engine`,
    60_000,
  );
}

function sessionEnv(home, method, busAddress) {
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    DBUS_SESSION_BUS_ADDRESS: busAddress ?? '',
    LANG: 'zh_CN.UTF-8',
    LANGUAGE: 'zh_CN',
    GTK_IM_MODULE: method.module,
  };
  delete env.LC_ALL;
  delete env.LC_CTYPE;
  if (method.xmodifiers) env.XMODIFIERS = method.xmodifiers;
  else delete env.XMODIFIERS;
  return env;
}

// Where the element is on the screen, from the window's place on the X server.
async function screenRect(app, element) {
  const box = await app.script(
    `const r = arguments[0].getBoundingClientRect();
     return {x: r.x, y: r.y, width: r.width, height: r.height};`,
    element,
  );
  const window = mappedWindows().find((w) => w.name === 'Quorva Desktop');
  assert.ok(window, 'no mapped window named Quorva Desktop');
  return {
    x: Math.round(window.x + box.x),
    y: Math.round(window.y + box.y),
    width: Math.round(box.width),
    height: Math.round(box.height),
  };
}

// Waits until the X server shows the rectangle otherwise than `was`.
async function redrawn(rect, was, what) {
  return until(
    () => {
      const shot = captureScreen();
      return region(shot, rect) !== was && shot;
    },
    `the window did not repaint: ${what}`,
    10_000,
  );
}

function keep(name, shot) {
  // Raw pixels for a failure's post-mortem; cheap beside the run.
  const file = path.join(artifactsDir('e2e-screenshots'), `${name}.rgb`);
  const rows = [];
  for (let y = 0; y < shot.height; y++) {
    const row = Buffer.alloc(shot.width * 3);
    for (let x = 0; x < shot.width; x++) row.set(shot.rgb(x, y), x * 3);
    rows.push(row);
  }
  fs.writeFileSync(file, Buffer.concat(rows));
}

for (const method of METHODS) {
  test(`typing through ${method.name} commits the text and the window keeps painting`, async () => {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), `quorva-${method.name}-`));
    const processes = new Processes(artifactsDir('logs'), `input-method-${method.name}`);
    let app;
    try {
      const probe = sessionEnv(home, method, null);
      for (const dir of ['XDG_CONFIG_HOME', 'XDG_DATA_HOME', 'XDG_CACHE_HOME']) {
        fs.mkdirSync(probe[dir], { recursive: true });
      }
      const env = sessionEnv(home, method, await startBus(processes, probe));
      await method.start?.(processes, env);
      app = await launchApp(`input-method-${method.name}`, { env });

      await goTo(app, '/accounts');
      await clickButton(app, '添加账号', '.app-content');
      const dialog = await settled(app, '.ant-modal');
      const field = await app.driver.executeScript(
        `for (const item of document.querySelectorAll('.ant-modal .ant-form-item')) {
           if (item.querySelector('label')?.textContent.trim() === '账号名称')
             return item.querySelector('input');
         }
         return null;`,
      );
      assert.ok(field, 'no 账号名称 field');
      await field.click();
      await app.waitFor(
        'return document.activeElement === arguments[0]',
        'the field did not take the focus',
        5000,
        field,
      );
      await method.ready?.(env);
      await app.settle();

      const box = await screenRect(app, field);
      // Inside the field's border, where its text and preedit are drawn.
      const inside = { x: box.x + 4, y: box.y + 4, width: box.width - 8, height: box.height - 8 };
      const before = captureScreen();
      const windowsBefore = new Set(mappedWindows().map((w) => w.id));

      pressKeys(...method.keys);
      let shot = await redrawn(inside, region(before, inside), 'typing showed nothing');
      if (method.commit) {
        // The preedit is drawn in the field, and the candidates beside it.
        await sleep(300);
        shot = captureScreen();
        keep(`input-method-${method.name}-preedit`, shot);
        assert.ok(
          darkPixels(shot, inside) > darkPixels(before, inside) + 20,
          'the preedit is not drawn in the field',
        );
        const candidates = mappedWindows().filter(
          (w) => !windowsBefore.has(w.id) && w.name !== 'Quorva Desktop',
        );
        assert.equal(candidates.length, 1, `candidate windows: ${JSON.stringify(candidates)}`);
        const [popup] = candidates;
        process.stdout.write(
          `# ${method.name}: field at ${JSON.stringify(box)}, candidates at ` +
            `${JSON.stringify(popup)}\n`,
        );
        // Under the caret's line: from the field's left edge to its right,
        // its top no higher than the field's middle and at most 40 px below it.
        assert.ok(
          popup.x >= box.x - 8 && popup.x <= box.x + box.width,
          `the candidates at x ${popup.x} are not along the field (${box.x}..${box.x + box.width})`,
        );
        assert.ok(
          popup.y >= box.y + box.height / 2 && popup.y <= box.y + box.height + 40,
          `the candidates at y ${popup.y} are not under the field (bottom ${box.y + box.height})`,
        );

        const preedit = region(shot, inside);
        pressKeys(...method.commit);
        shot = await redrawn(inside, preedit, 'the committed text did not replace the preedit');
        // The candidates close. IBus 1.5.32 (Debian 13) leaves its page
        // buttons behind in any GTK program, a plain GtkEntry too (ibus#2757):
        // a strip under half the width that held the candidates.
        await until(
          () =>
            mappedWindows().every(
              (w) => w.id !== popup.id || (method.name === 'ibus' && w.width * 2 < popup.width),
            ),
          'the candidate window stayed after the commit',
          5000,
        );
      }
      await app.waitFor(
        'return arguments[0].value === arguments[1]',
        `the field does not hold ${method.text}`,
        5000,
        field,
        method.text,
      );
      await sleep(300);
      shot = captureScreen();
      keep(`input-method-${method.name}-typed`, shot);
      assert.ok(
        darkPixels(shot, inside) > darkPixels(before, inside) + 20,
        'the typed text is not drawn in the field',
      );

      // Still painting afterwards: Esc closes the dialog, and the screen shows it.
      const dialogBox = await screenRect(app, dialog);
      const withDialog = region(shot, dialogBox);
      pressKeys('Escape');
      await app.waitFor(
        `return !document.querySelector('.ant-modal-wrap') ||
                getComputedStyle(document.querySelector('.ant-modal-wrap')).display === 'none'`,
        'Esc did not close the dialog',
      );
      await redrawn(dialogBox, withDialog, 'the closed dialog is still on the screen');
    } finally {
      await app?.close();
      await processes.end(home);
      // A web process may still be writing its caches for a moment.
      fs.rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
}
