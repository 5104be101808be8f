// Drives the real quorva-desktop window through WebKitWebDriver.
//
// Every test file runs under scripts/with-xvfb, so DISPLAY and the XDG
// directories in our environment belong to a private X server; the driver,
// and the app it starts, inherit them.
//
//   const app = launchForFile('bridge');     // launched before the file's
//                                            // tests, closed after them
//   await app.invoke('greet', {name: 'Ann'}); // value, or {rejected: value}
//   await app.screenshot('dashboard');
//
// launchApp(name) starts one by hand (close it with app.close()), for a file
// that needs several or an environment of its own.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { Builder, By, Capabilities, Key, until } from 'selenium-webdriver';

const DRIVER = process.env.QUORVA_WEBDRIVER || '/usr/bin/WebKitWebDriver';
const SESSION_TIMEOUT_MS = 20_000;
const DRIVER_START_TIMEOUT_MS = 10_000;
const PAGE_READY_TIMEOUT_MS = 20_000;

export { By, until };

export function appBinary() {
  const binary = process.env.QUORVA_APP_BINARY;
  if (!binary)
    throw new Error('QUORVA_APP_BINARY is not set: point it at the built quorva-desktop');
  const resolved = path.resolve(binary);
  if (!fs.existsSync(resolved)) throw new Error(`QUORVA_APP_BINARY does not exist: ${resolved}`);
  return resolved;
}

export function artifactsDir(kind) {
  const root = process.env.QUORVA_E2E_ARTIFACTS || path.resolve('e2e-artifacts');
  const dir = path.join(root, kind);
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function withTimeout(promise, ms, message) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// Drivers still running, so that a test process that ends early (an uncaught
// error, a signal) does not leave them behind.
const liveDrivers = new Set();
process.on('exit', () => {
  for (const child of liveDrivers) child.kill('SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => {
    for (const child of liveDrivers) child.kill('SIGKILL');
    process.kill(process.pid, signal);
  });
}

class Driver {
  constructor(name, env) {
    this.name = name;
    this.env = env;
    this.logPath = path.join(artifactsDir('logs'), `${name}.driver.log`);
    this.child = null;
    this.exited = null;
  }

  async start() {
    this.port = await freePort();
    const log = fs.openSync(this.logPath, 'w');
    // The app inherits the driver's environment and standard streams, so its
    // diagnostics land in the same log.
    this.child = spawn(DRIVER, [`--port=${this.port}`, '--host=127.0.0.1'], {
      env: this.env,
      stdio: ['ignore', log, log],
    });
    fs.closeSync(log);
    liveDrivers.add(this.child);
    this.exited = new Promise((resolve) =>
      this.child.once('exit', (code, signal) => {
        liveDrivers.delete(this.child);
        resolve({ code, signal });
      }),
    );
    this.child.once('error', () => {});
    this.url = `http://127.0.0.1:${this.port}`;

    const deadline = Date.now() + DRIVER_START_TIMEOUT_MS;
    while (Date.now() < deadline) {
      if (this.child.exitCode !== null) break;
      try {
        const res = await fetch(`${this.url}/status`);
        if (res.ok) return;
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    await this.kill();
    throw new Error(`${DRIVER} did not come up on port ${this.port}; see ${this.logPath}`);
  }

  async kill() {
    if (!this.child || this.child.exitCode !== null || this.child.signalCode !== null) return;
    this.child.kill('SIGTERM');
    const gone = await Promise.race([this.exited.then(() => true), sleep(3000).then(() => false)]);
    if (!gone) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
  }

  logTail(bytes = 4000) {
    try {
      const text = fs.readFileSync(this.logPath, 'utf8');
      return text.slice(-bytes);
    } catch {
      return '';
    }
  }
}

class App {
  constructor(name) {
    this.name = name;
    this.driverProcess = null;
    this.driver = null;
  }

  // Starts the driver, opens a session on the app and waits for its layout.
  // The app inherits env (ours by default) through the driver.
  async launch({ env = process.env } = {}) {
    const binary = appBinary();
    let session;
    try {
      session = await openSession(this.name, binary, env);
    } catch (error) {
      if (String(error.message).includes('failed to create a new browsing context')) {
        error.message +=
          '\n(the app answered the session without a web view: was its window ' +
          'created before the automation session was served?)';
      }
      throw error;
    }
    this.driverProcess = session.driverProcess;
    this.driver = session.webdriver;
    try {
      await this.driver.manage().setTimeouts({ script: 15_000, pageLoad: 20_000, implicit: 0 });
      await this.waitForPageReady();
    } catch (error) {
      await this.close();
      throw new Error(`${error.message}\n${session.driverProcess.logTail()}`, { cause: error });
    }
    return this;
  }

  // Calls a host command through the page's bridge. Resolves with the settled
  // value, or with {rejected: value} when the bridge's promise rejects.
  async invoke(cmd, args) {
    const outcome = await this.driver.executeScript(
      `const [cmd, args, hasArgs] = arguments;
         const bridge = window.__QUORVA_BRIDGE__;
         const call = hasArgs ? bridge.invoke(cmd, args) : bridge.invoke(cmd);
         return call.then((value) => ({ok: true, value}), (error) => ({ok: false, error}));`,
      cmd,
      args ?? null,
      args !== undefined,
    );
    return outcome.ok ? outcome.value : { rejected: outcome.error };
  }

  // Many calls at once, settled together: [{ok, value} | {ok: false, error}].
  async invokeAll(calls) {
    return this.driver.executeScript(
      `const calls = arguments[0];
         return Promise.allSettled(calls.map(([cmd, args]) => window.__QUORVA_BRIDGE__.invoke(cmd, args)))
           .then((all) => all.map((r) => r.status === 'fulfilled'
             ? {ok: true, value: r.value} : {ok: false, error: r.reason}));`,
      calls,
    );
  }

  async script(source, ...args) {
    return this.driver.executeScript(source, ...args);
  }

  // Waits until no finite animation or transition runs (the spinning icon's
  // endless one does not count), then for a painted frame.
  async settle(timeout = 10_000) {
    await this.waitFor(
      `return document.getAnimations().every((a) => a.playState !== 'running' ||
                                                  a.effect.getTiming().iterations === Infinity)`,
      'animations did not finish',
      timeout,
    );
    await this.driver.executeScript(
      'return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))',
    );
  }

  async screenshot(name) {
    await this.settle();
    // Drawing without compositing, WebKit takes the shot at its next paint, and
    // a page where nothing moves never paints again. An empty, transparent
    // element that keeps changing gives it paints without changing a pixel.
    await this.driver.executeScript(
      `const el = document.createElement('div');
         el.id = '__e2e_repaint';
         el.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none';
         document.body.appendChild(el);
         el.animate([{opacity: 0}, {opacity: 0.01}], {duration: 1000, iterations: Infinity});`,
    );
    const png = await this.driver
      .takeScreenshot()
      .finally(() =>
        this.driver.executeScript(`document.getElementById('__e2e_repaint')?.remove()`),
      );
    const file = path.join(artifactsDir('e2e-screenshots'), `${name}.png`);
    fs.writeFileSync(file, png, 'base64');
    return file;
  }

  // Resizes the window and waits until the page's viewport follows. Returns
  // the viewport size the page sees, which may be clamped by the window's
  // minimum size.
  async resize(width, height) {
    await this.driver.manage().window().setRect({ width, height });
    // Done when the page sees the asked size, or a size that holds still.
    let size = await this.viewport();
    for (let i = 0, still = 0; i < 100 && still < 5; i++) {
      if (size.width === width && size.height === height) break;
      await sleep(50);
      const next = await this.viewport();
      still = next.width === size.width && next.height === size.height ? still + 1 : 0;
      size = next;
    }
    return size;
  }

  async viewport() {
    return this.driver.executeScript(
      'return {width: window.innerWidth, height: window.innerHeight}',
    );
  }

  async waitFor(predicateSource, message, timeout = 10_000, ...args) {
    try {
      return await this.driver.wait(async () => {
        const v = await this.driver.executeScript(predicateSource, ...args);
        return v || null;
      }, timeout);
    } catch (error) {
      throw new Error(`${message} (waited ${timeout} ms): ${error.message}`, { cause: error });
    }
  }

  async find(css, timeout = 10_000) {
    return this.driver.wait(
      until.elementLocated(By.css(css)),
      timeout,
      `no element matches ${css}`,
    );
  }

  // The first displayed element matching css whose text contains text. The
  // DOM's innerText is used: WebKit's driver reports no text for some
  // Ant Design elements.
  async findByText(css, text, timeout = 10_000) {
    return this.driver.wait(
      async () =>
        (await this.driver.executeScript(
          `const [css, text] = arguments;
         for (const e of document.querySelectorAll(css)) {
           const r = e.getBoundingClientRect();
           if (r.width > 0 && r.height > 0 && e.innerText.includes(text)) return e;
         }
         return null;`,
          css,
          text,
        )) || null,
      timeout,
      `no visible ${css} with text ${JSON.stringify(text)}`,
    );
  }

  async text(element) {
    return this.driver.executeScript('return arguments[0].innerText', element);
  }

  async clickText(css, text, timeout = 10_000) {
    const element = await this.findByText(css, text, timeout);
    await element.click();
    return element;
  }

  async path() {
    return this.driver.executeScript('return location.pathname');
  }

  async waitForPageReady() {
    await this.driver.wait(
      async () => {
        return this.driver.executeScript(
          `return document.readyState === 'complete' && !!window.__QUORVA_BRIDGE__ &&
                  !!document.querySelector('.app-layout')`,
        );
      },
      PAGE_READY_TIMEOUT_MS,
      'the page did not render its layout',
    );
  }

  async close() {
    try {
      if (this.driver) {
        await withTimeout(this.driver.quit(), 10_000, 'the session did not quit within 10 s');
      }
    } catch (error) {
      process.stderr.write(`[e2e] ${this.name}: ${error.message}\n`);
    } finally {
      this.driver = null;
      await this.driverProcess?.kill();
    }
  }
}

// WebKit's driver types a character as its key code with the keyboard's
// current modifiers, so a capital goes out as the key "s" with the keysym "S"
// and no Shift. GTK's simple input method reads the keysym and types "S"; the
// XIM module, GTK's default in a Chinese, Japanese or Korean locale without an
// input-method server, reads the key code and state as the X server would and
// types "s". A real keyboard holds Shift for a capital, and so do we: every
// character on the shifted level of the X server's US layout is typed between
// a Shift press and release, unless the caller already holds Shift.
const SHIFTED = new Set('ABCDEFGHIJKLMNOPQRSTUVWXYZ~!@#$%^&*()_+{}|:"<>?');
const SHIFT_KEYS = new Set([Key.SHIFT, Key.RIGHT_SHIFT]);

// Element send-keys: a modifier toggles, Key.NULL lets go of them all.
export function shiftedText(text) {
  let held = false;
  let out = '';
  for (const ch of text) {
    if (SHIFT_KEYS.has(ch)) held = !held;
    else if (ch === Key.NULL) held = false;
    out += SHIFTED.has(ch) && !held ? Key.SHIFT + ch + Key.SHIFT : ch;
  }
  return out;
}

// An actions request: the key source gets a Shift down and up around each
// shifted character it types, and every other source a pause at the same
// place, so that the sources' ticks still line up.
export function shiftedActions(sources) {
  const keys = sources.find((s) => s.type === 'key');
  if (!keys) return sources;
  const others = sources.filter((s) => s !== keys).map((s) => ({ ...s, actions: [] }));
  const actions = [];
  const held = new Set();
  const push = (action, theirs = []) => {
    actions.push(action);
    others.forEach((o, i) => o.actions.push(theirs[i] ?? { type: 'pause', duration: 0 }));
  };
  keys.actions.forEach((action, index) => {
    const theirs = sources.filter((s) => s !== keys).map((s) => s.actions[index]);
    const shift = !held.size && SHIFTED.has(action.value);
    if (SHIFT_KEYS.has(action.value)) {
      if (action.type === 'keyDown') held.add(action.value);
      if (action.type === 'keyUp') held.delete(action.value);
    }
    if (shift && action.type === 'keyDown') push({ type: 'keyDown', value: Key.SHIFT });
    push(action, theirs);
    if (shift && action.type === 'keyUp') push({ type: 'keyUp', value: Key.SHIFT });
  });
  return sources.map((s) => (s === keys ? { ...s, actions } : others.shift()));
}

function typeWithShift(webdriver) {
  const executor = webdriver.getExecutor();
  const execute = executor.execute.bind(executor);
  executor.execute = (command) => {
    const name = command.getName();
    if (name === 'sendKeysToElement') {
      const text = shiftedText(command.getParameter('text'));
      command.setParameter('text', text).setParameter('value', [...text]);
    } else if (name === 'actions') {
      command.setParameter('actions', shiftedActions(command.getParameter('actions')));
    }
    return execute(command);
  };
}

// Opens one session on a fresh driver; the driver is killed on failure.
async function openSession(name, binary, env) {
  const driverProcess = new Driver(name, env);
  await driverProcess.start();

  const caps = new Capabilities();
  caps.set('browserName', 'quorva-desktop');
  caps.set('webkitgtk:browserOptions', { binary, args: [] });

  const building = new Builder().usingServer(driverProcess.url).withCapabilities(caps).build();
  try {
    const webdriver = await withTimeout(
      Promise.resolve(building),
      SESSION_TIMEOUT_MS,
      `no WebDriver session within ${SESSION_TIMEOUT_MS / 1000} s: is ${binary} built with ` +
        `QUORVA_AUTOMATION=ON? Driver log: ${driverProcess.logPath}`,
    );
    typeWithShift(webdriver);
    return { driverProcess, webdriver };
  } catch (error) {
    // Killing the driver also ends the request that hangs.
    building.catch(() => {});
    await driverProcess.kill();
    error.message = `${error.message}\n${driverProcess.logTail()}`;
    throw error;
  }
}

// Starts the driver, opens a session on the app and waits for its layout.
export async function launchApp(name, options) {
  return new App(name).launch(options);
}

// Makes a shell script the session's default https handler, which xdg-open
// runs itself, in the data and config homes given (the session's own by
// default). Returns the script's path.
export function defaultBrowser(
  scratch,
  body,
  { data = process.env.XDG_DATA_HOME, config = process.env.XDG_CONFIG_HOME } = {},
) {
  const browser = path.join(scratch, 'browser');
  fs.writeFileSync(browser, `#!/bin/sh\n${body}\n`, { mode: 0o755 });
  fs.mkdirSync(path.join(data, 'applications'), { recursive: true });
  fs.writeFileSync(
    path.join(data, 'applications/e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=e2e browser\nExec=${browser} %u\n` +
      'MimeType=x-scheme-handler/https;\n',
  );
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(
    path.join(config, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=e2e-browser.desktop\n',
  );
  return browser;
}

// A default browser that stays in the foreground for `seconds`, as one does
// without a desktop, and notes each start in `launches`; kill() ends them all.
export function foregroundBrowser(scratch, seconds) {
  const launches = path.join(scratch, 'launches');
  defaultBrowser(scratch, `echo "$$ $1" >> '${launches}'\nexec sleep ${seconds}`);
  return {
    launches,
    kill() {
      const lines = fs.existsSync(launches) ? fs.readFileSync(launches, 'utf8').split('\n') : [];
      for (const line of lines) {
        const pid = Number(line.split(' ')[0]);
        if (pid > 0) {
          try {
            process.kill(pid, 'SIGKILL');
          } catch {
            // already gone
          }
        }
      }
    },
  };
}

// The text of greet(name), as the dashboard shows it for the default name.
export const greeting = (name) => `Hello, ${name}! Welcome to Quorva Desktop.`;
export const GREETING = greeting('Quorva User');

// One app for every test of the calling file: launched before the first,
// closed after the last. With `greeted`, the launch also waits for the
// dashboard's greeting, the host's first answer.
export function launchForFile(name, { env, greeted = false } = {}) {
  const app = new App(name);
  before(async () => {
    await app.launch({ env });
    if (greeted) await app.findByText('.ant-card', GREETING, 10_000);
  });
  after(() => app.close());
  return app;
}
