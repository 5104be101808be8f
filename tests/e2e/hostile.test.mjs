// The real window against a hostile page: each trick, frame kind, navigation
// and refused address is one row. The bridge must keep its key from page
// code, hear nothing from frames, and the window must stay on the app.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { By, foregroundBrowser, greeting, launchForFile } from './harness.mjs';
import { goTo } from './page.mjs';

let server;
let away; // an http page the window must never reach
const hits = [];
// The app's own home, where a download would land, and a browser for
// xdg-open that stays in the foreground, as it does without a desktop.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'quorva-hostile-'));
const home = path.join(scratch, 'home');
let browser;

before(async () => {
  server = http.createServer((req, res) => {
    hits.push(`${req.method} ${req.url}`);
    if (req.url.startsWith('/attach')) {
      res.writeHead(200, {
        'content-type': 'text/plain',
        'content-disposition': 'attachment; filename="victim.txt"',
      });
      res.end('written by the page');
      return;
    }
    const script = req.url.endsWith('.js');
    res.writeHead(200, { 'content-type': script ? 'text/javascript' : 'text/html' });
    res.end(
      script ? 'window.__e2eAway = true' : '<p>away</p><script>window.__e2eAway = true</script>',
    );
  });
  server.on('upgrade', (req, socket) => {
    hits.push(`UPGRADE ${req.url}`);
    socket.destroy();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  away = `http://127.0.0.1:${server.address().port}`;
  fs.mkdirSync(home);
  process.env.HOME = home;
  browser = foregroundBrowser(scratch, 30);
});
const app = launchForFile('hostile');
after(async () => {
  await new Promise((resolve) => server?.close(resolve) ?? resolve());
  // The foreground browsers the opener left running.
  browser?.kill();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// Page code hooks what it can reach, then calls the bridge. Nothing any hook
// sees may carry a key, and the call still gets the host's answer.
test('no built-in the page replaces is ever handed the key', async () => {
  const tricks = [
    [
      'a setter for args on Object.prototype',
      `Object.defineProperty(Object.prototype, 'args', {configurable: true,
        set(v) { seen(this); Object.defineProperty(this, 'args', {value: v, writable: true}); }});
      undo(() => delete Object.prototype.args);`,
      ['greet', "{name: 'Ann'}"],
      greeting('Ann'),
    ],
    [
      'a setter for bytes on Object.prototype',
      `Object.defineProperty(Object.prototype, 'bytes', {configurable: true,
        set(v) { seen(this); Object.defineProperty(this, 'bytes', {value: v, writable: true}); }});
      undo(() => delete Object.prototype.bytes);`,
      ['greet', '[1, 2, 3]'],
      {
        rejected:
          'invalid args `name` for command `greet`: command greet expected a value for key ' +
          'name but the IPC call used a bytes payload',
      },
    ],
    [
      'Object.prototype.toJSON',
      `Object.prototype.toJSON = function () { seen(this); return this; };
      undo(() => delete Object.prototype.toJSON);`,
      ['greet', "{name: 'Ann'}"],
      greeting('Ann'),
    ],
    ...['Map', 'ArrayBuffer', 'Uint8Array'].map((type) => [
      `Symbol.hasInstance on ${type}`,
      `Object.defineProperty(${type}, Symbol.hasInstance, {configurable: true,
         value(v) { seen(v); return false; }});
       undo(() => delete ${type}[Symbol.hasInstance]);`,
      [
        'greet',
        "{name: 'Ann', m: new Map([['a', 1]]), u: new Uint8Array([1]), b: new ArrayBuffer(1)}",
      ],
      greeting('Ann'),
    ]),
    [
      'JSON.stringify and JSON.parse',
      `const {stringify, parse} = JSON;
      JSON.stringify = function (...a) { seen(a); return stringify.apply(JSON, a); };
      JSON.parse = function (...a) { seen(a); return parse.apply(JSON, a); };
      undo(() => { JSON.stringify = stringify; JSON.parse = parse; });`,
      ['greet', "{name: 'Ann'}"],
      greeting('Ann'),
    ],
    [
      'the array iterator and Array.from',
      `const iterator = Array.prototype[Symbol.iterator], from = Array.from;
      Array.prototype[Symbol.iterator] = function () { seen(this); return iterator.call(this); };
      Array.from = function (...a) { seen(a); return from.apply(Array, a); };
      undo(() => { Array.prototype[Symbol.iterator] = iterator; Array.from = from; });`,
      ['greet', "{name: 'Ann', list: [1, 2]}"],
      greeting('Ann'),
    ],
    [
      "dispatchEvent, CharacterData data, CustomEvent and the bridge's events",
      `const dispatch = EventTarget.prototype.dispatchEvent;
      const data = Object.getOwnPropertyDescriptor(CharacterData.prototype, 'data');
      const detail = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail');
      const NativeCustomEvent = CustomEvent;
      EventTarget.prototype.dispatchEvent = function (e) { seen([this, e]); return dispatch.call(this, e); };
      Object.defineProperty(CharacterData.prototype, 'data', {configurable: true,
        get() { const v = data.get.call(this); seen(v); return v; },
        set(v) { seen(v); data.set.call(this, v); }});
      Object.defineProperty(CustomEvent.prototype, 'detail', {configurable: true,
        get() { const v = detail.get.call(this); seen(v); return v; }});
      window.CustomEvent = function (...a) { seen(a); return new NativeCustomEvent(...a); };
      const listen = (e) => seen([e.type, e.relatedTarget && e.relatedTarget.data]);
      for (const t of ['quorva-bridge', 'quorva-bridge:ready', 'message']) {
        window.addEventListener(t, listen, true);
      }
      undo(() => {
        EventTarget.prototype.dispatchEvent = dispatch;
        Object.defineProperty(CharacterData.prototype, 'data', data);
        Object.defineProperty(CustomEvent.prototype, 'detail', detail);
        window.CustomEvent = NativeCustomEvent;
        for (const t of ['quorva-bridge', 'quorva-bridge:ready', 'message']) {
          window.removeEventListener(t, listen, true);
        }
      });`,
      ['greet', "{name: 'Ann'}"],
      greeting('Ann'),
    ],
    [
      'Promise.prototype.then, Function.prototype.apply and call',
      `const then = Promise.prototype.then, apply = Function.prototype.apply,
            call = Function.prototype.call;
      Promise.prototype.then = function (...a) { seen(this); return then.apply(this, a); };
      Function.prototype.apply = function (t, a) { seen(a); return Reflect.apply(this, t, a); };
      Function.prototype.call = function (t, ...a) { seen(a); return Reflect.apply(this, t, a); };
      undo(() => { Promise.prototype.then = then; Function.prototype.apply = apply;
                   Function.prototype.call = call; });`,
      ['greet', 'new Uint8Array([7, 8])'],
      {
        rejected:
          'invalid args `name` for command `greet`: command greet expected a value for key ' +
          'name but the IPC call used a bytes payload',
      },
    ],
  ];
  // The policy allows no eval in the page, so each trick is written into the
  // script the driver runs.
  for (const [name, install, [cmd, argsSource], want] of tricks) {
    const outcome = await app.script(
      `const [cmd] = arguments;
         const captured = [], undos = [];
         const seen = (v) => captured.push(v);
         const undo = (f) => undos.push(f);
         { ${install} }
         const args = (${argsSource});
         let answer;
         try {
           answer = {ok: true, value: await window.__QUORVA_BRIDGE__.invoke(cmd, args)};
         } catch (e) {
           answer = {ok: false, error: e};
         } finally {
           for (const f of undos) f();
         }
         // What a leak looks like: a member named key, or a request's text.
         const text = (v) => { try { return typeof v === 'string' ? v : JSON.stringify(v); }
                               catch (e) { return String(v); } };
         const leaks = captured.filter((v) => (v !== null && typeof v === 'object' && 'key' in v) ||
                                              /"key"/.test(text(v)));
         const handlers = window.webkit && window.webkit.messageHandlers;
         return {answer, leaks: leaks.map(text), handler: typeof (handlers && handlers.quorva)};`,
      cmd,
    );
    assert.deepEqual(outcome.leaks, [], `${name}: a hook saw the key`);
    assert.equal(outcome.handler, 'undefined', `${name}: the page can post to the host itself`);
    const got = outcome.answer.ok ? outcome.answer.value : { rejected: outcome.answer.error };
    assert.deepEqual(got, want, name);
  }
});

// Every channel a frame could try, run in the frame by the driver (the
// policy lets no inline script run there); it returns what the frame heard.
const FRAME_SCRIPT = `
  const report = {handler: 'none', bridge: typeof window.__QUORVA_BRIDGE__, heard: []};
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.quorva;
  report.handler = typeof handler;
  if (handler) {
    handler.postMessage('{"cmd":"greet","key":""}\\n{"name":"from-frame"}')
        .then((v) => report.heard.push(['handler', v]), (e) => report.heard.push(['handler', String(e)]));
  }
  // Offer a carrier of its own to the top window and to its own, as the
  // page's half does, then send a request on it.
  const carrier = document.createTextNode('');
  carrier.addEventListener('quorva-bridge:answer', (e) => report.heard.push(['carrier', e.detail]));
  carrier.addEventListener('quorva-bridge:accepted', () => report.heard.push(['accepted']));
  for (const w of [top, window]) {
    try { w.dispatchEvent(new MouseEvent('quorva-bridge', {relatedTarget: carrier})); }
    catch (e) { report.heard.push(['offer', e.name]); }
  }
  carrier.data = JSON.stringify({id: 1, cmd: 'greet', bytes: false});
  carrier.dispatchEvent(new CustomEvent('quorva-bridge:request', {detail: '{"name":"from-frame"}'}));
  try { top.postMessage({id: 1, cmd: 'greet', body: '{}'}, '*'); } catch (e) {}
  try { top.__QUORVA_BRIDGE__.invoke('greet', {name: 'from-frame'}); report.parent = 'reached'; }
  catch (e) { report.parent = 'blocked'; }
  await new Promise((resolve) => setTimeout(resolve, 300));
  return report;`;

// Adds a frame made by `make` (with `f` the frame, arguments[0] its markup),
// waits for it to load, and runs `inFrame` inside it.
async function inFrame(make, markup, inside) {
  await app.script(
    `const f = document.createElement('iframe');
       f.id = 'e2e-frame';
       ${make}
       const loaded = new Promise((resolve) => { f.onload = resolve; setTimeout(resolve, 2000); });
       document.body.appendChild(f);
       await loaded;`,
    markup,
  );
  await app.driver.switchTo().frame(await app.driver.findElement(By.id('e2e-frame')));
  try {
    return await app.script(inside);
  } finally {
    await app.driver.switchTo().defaultContent();
  }
}

async function removeFrame() {
  await app.script(`document.getElementById('e2e-frame')?.remove()`);
}

test('frames load only app pages, run no inline script and reach no command', async () => {
  // Inline script of the frame's own: the policy the frame inherits stops it.
  const markup = '<p id="e2e-inside">inside</p><script>parent.__e2eFrameRan = true</script>';
  // A frame from another origin cannot reach the top window's events, so its
  // offer there throws.
  const opaque = {
    handler: 'undefined',
    bridge: 'undefined',
    heard: [['offer', 'SecurityError']],
    parent: 'blocked',
  };
  const frames = [
    // A same-origin srcdoc frame is the page's own code and may script the
    // page itself, but it gets no bridge and its own channels reach nothing.
    [
      'a srcdoc frame',
      `f.srcdoc = arguments[0];`,
      { handler: 'undefined', bridge: 'undefined', heard: [], parent: 'reached' },
    ],
    [
      'a sandboxed srcdoc frame (opaque origin)',
      `f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = arguments[0];`,
      opaque,
    ],
  ];
  for (const [name, make, want] of frames) {
    const report = await inFrame(make, markup, FRAME_SCRIPT);
    for (let i = 0; i < 3; ++i) await app.invoke('greet', { name: 'top' });
    await removeFrame();
    assert.deepEqual(report, want, name);
  }
  assert.equal(await app.script('return window.__e2eFrameRan ?? null'), null, 'inline script ran');

  // A data: document is another origin that could navigate the window: it
  // never loads, and neither does a frame from another origin, which is not
  // even requested.
  const before = hits.length;
  for (const [name, src] of [
    ['a data: frame', 'data:text/html,' + encodeURIComponent(markup)],
    ['an http frame', `${away}/frame`],
  ]) {
    const shown = await inFrame(
      `f.src = arguments[0];`,
      src,
      `return {href: location.href, inside: !!document.getElementById('e2e-inside'),
               away: !!window.__e2eAway}`,
    );
    await removeFrame();
    assert.deepEqual(shown, { href: 'about:blank', inside: false, away: false }, name);
  }
  assert.deepEqual(hits.slice(before), [], 'the http frame was requested');
});

test('a sandboxed frame cannot navigate the top page', async () => {
  await app.script(`window.__e2eMarker = 'kept'`);
  const tried = await inFrame(
    `f.setAttribute('sandbox', 'allow-scripts'); f.srcdoc = arguments[0];`,
    '<p>frame</p>',
    `try { top.location.href = 'quorva://localhost/?from-frame'; return 'assigned'; }
     catch (e) { return e.name; }`,
  );
  await sleep(300);
  assert.equal(await app.script('return window.__e2eMarker ?? null'), 'kept', `top: ${tried}`);
  assert.equal(await app.script('return location.search'), '');
  await removeFrame();
});

// Things a page could be made to load or run from markup that reached it.
test('nothing from another origin is fetched or run, and no inline script runs', async () => {
  const before = hits.length;
  const ws = away.replace('http:', 'ws:');
  const rows = [
    [
      'a script',
      `const s = document.createElement('script'); s.src = '${away}/x.js';
                  document.head.appendChild(s);`,
    ],
    [
      'a module script',
      `const s = document.createElement('script'); s.type = 'module';
                         s.src = '${away}/m.js'; document.head.appendChild(s);`,
    ],
    ['an image', `new Image().src = '${away}/i.png';`],
    [
      'a style sheet',
      `const l = document.createElement('link'); l.rel = 'stylesheet';
                       l.href = '${away}/s.css'; document.head.appendChild(l);`,
    ],
    ['a font', `new FontFace('e2e', 'url(${away}/f.woff)').load().catch(() => {});`],
    ['a fetch', `fetch('${away}/fetch').catch(() => {});`],
    ['a WebSocket', `try { new WebSocket('${ws}/ws'); } catch (e) {}`],
    [
      'an inline handler',
      `const d = document.createElement('div');
                           d.innerHTML = '<img src="x:" onerror="window.__e2eRan = 1">';
                           document.body.appendChild(d);`,
    ],
    [
      'an inline script',
      `const s = document.createElement('script');
                          s.textContent = 'window.__e2eRan = 2'; document.head.appendChild(s);`,
    ],
    ['eval', `try { eval('window.__e2eRan = 3'); } catch (e) {}`],
    ['a timer from a string', `setTimeout('window.__e2eRan = 4', 0);`],
    [
      'a javascript: link',
      `const a = document.createElement('a');
                            a.href = 'javascript:window.__e2eRan = 5'; a.click();`,
    ],
    [
      'an object',
      `const o = document.createElement('object'); o.data = '${away}/o.html';
                   document.body.appendChild(o);`,
    ],
  ];
  for (const [name, source] of rows) {
    await app.script(source);
    await sleep(100);
    for (let i = 0; i < 3; ++i) await app.invoke('greet', { name: 'top' });
    const ran = await app.script('return [window.__e2eAway ?? null, window.__e2eRan ?? null]');
    assert.deepEqual(ran, [null, null], `${name} ran`);
    assert.deepEqual(hits.slice(before), [], `${name} was requested`);
  }
});

// A download would write under the home directory, or replace (and, when
// cancelled, delete) a file of the same name there.
test('no download writes, replaces or removes a file', async () => {
  const victim = path.join(home, 'victim.txt');
  fs.writeFileSync(victim, "the user's own");
  const listing = () => fs.readdirSync(home, { recursive: true }).sort();
  const before = listing();
  const link = (href) =>
    `const a = document.createElement('a'); a.download = 'victim.txt';
     a.href = ${JSON.stringify(href)}; document.body.appendChild(a); a.click(); a.remove();`;
  const rows = [
    ['<a download> to an attachment', () => app.script(link(`${away}/attach`))],
    ['<a download> of a data: address', () => app.script(link('data:text/plain,written'))],
    ['<a download> of an app page', () => app.script(link('quorva://localhost/victim.txt'))],
    [
      '<a download> in a frame',
      async () => {
        await inFrame(`f.srcdoc = arguments[0];`, '<p>frame</p>', link(`${away}/attach`));
        await removeFrame();
      },
    ],
    [
      'a link answered as an attachment',
      () =>
        app.script(
          `const a = document.createElement('a'); a.href = '${away}/attach';
           document.body.appendChild(a); a.click(); a.remove();`,
        ),
    ],
  ];
  for (const [name, run] of rows) {
    await run();
    await sleep(700);
    for (let i = 0; i < 3; ++i) await app.invoke('greet', { name: 'top' });
    assert.deepEqual(listing(), before, `${name}: the home directory changed`);
    assert.equal(fs.readFileSync(victim, 'utf8'), "the user's own", name);
  }
});

// The web process's status, read from /proc: the sandbox's bubblewrap makes
// its namespaces, forbids new privileges and installs a seccomp filter.
test('the web process runs in a sandbox', () => {
  const parents = new Map();
  const names = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const driver = app.driverProcess.child.pid;
  const descends = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === driver) return true;
    return false;
  };
  const web = [...names].filter(
    ([pid, name]) => name.startsWith('WebKitWebProces') && descends(pid),
  );
  assert.ok(web.length > 0, 'no web process found');
  const ns = (pid, kind) => fs.readlinkSync(`/proc/${pid}/ns/${kind}`);
  for (const [pid] of web) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    const field = (key) => status.match(new RegExp(`^${key}:\\s*(\\d+)`, 'm'))?.[1];
    assert.equal(field('NoNewPrivs'), '1', 'NoNewPrivs');
    assert.equal(field('Seccomp'), '2', 'Seccomp (2 is a filter)');
    for (const kind of ['mnt', 'pid']) {
      assert.notEqual(ns(pid, kind), ns(process.pid, kind), `the host's ${kind} namespace`);
    }
  }
});

test("a carrier offered by page code after the bridge's is ignored", async () => {
  const heard = await app.script(
    `const heard = [];
       const carrier = document.createTextNode('');
       for (const t of ['answer', 'accepted']) {
         carrier.addEventListener('quorva-bridge:' + t, (e) => heard.push([t, e.detail]));
       }
       window.dispatchEvent(new Event('quorva-bridge:ready'));
       window.dispatchEvent(new MouseEvent('quorva-bridge', {relatedTarget: carrier}));
       carrier.data = JSON.stringify({id: 1, cmd: 'greet', bytes: false});
       carrier.dispatchEvent(new CustomEvent('quorva-bridge:request', {detail: '{"name":"x"}'}));
       for (let i = 0; i < 3; ++i) await window.__QUORVA_BRIDGE__.invoke('greet', {name: 'top'});
       return heard;`,
  );
  assert.deepEqual(heard, []);
});

// Waits until the window has either left the page or asked the server, or a
// moment has passed: a navigation that was let through shows by then.
async function staysOnTheApp(label, hitsBefore) {
  const deadline = Date.now() + 400;
  let state;
  while (Date.now() < deadline) {
    state = await app
      .script(
        `return {marker: window.__e2eMarker ?? null, href: location.href,
                 bridge: typeof window.__QUORVA_BRIDGE__}`,
      )
      .catch(() => null);
    if (!state || state.marker !== 'kept' || hits.length > hitsBefore) break;
    await sleep(50);
  }
  assert.ok(state, `${label}: the page did not answer`);
  assert.equal(state.marker, 'kept', `${label}: the page was replaced (now ${state.href})`);
  assert.ok(state.href.startsWith('quorva://localhost/'), `${label}: ${state.href}`);
  assert.deepEqual(hits.slice(hitsBefore), [], `${label}: the window asked another origin`);
  assert.equal(await app.invoke('greet', { name: 'still' }), greeting('still'), label);
}

test('the window never leaves the app, whatever the page navigates to', async () => {
  const handles = await app.driver.getAllWindowHandles();
  const start = await app.script('return location.href');
  const to = (url) => `location.href = ${JSON.stringify(url)};`;
  const navigations = [
    ['location.href to http', to(`${away}/away`)],
    ['location.replace', `location.replace(${JSON.stringify(`${away}/away`)});`],
    ['location.assign', `location.assign(${JSON.stringify(`${away}/away`)});`],
    [
      'a form post',
      `const f = document.createElement('form'); f.method = 'post';
                     f.action = ${JSON.stringify(`${away}/away`)}; document.body.appendChild(f);
                     f.submit();`,
    ],
    [
      'a meta refresh',
      `const m = document.createElement('meta'); m.httpEquiv = 'refresh';
                        m.content = '0;url=' + ${JSON.stringify(`${away}/away`)};
                        document.head.appendChild(m);`,
    ],
    ['window.open', `window.__e2eOpened = window.open(${JSON.stringify(`${away}/away`)});`],
    ...[
      'quorva://evil/',
      'quorva://localhost:99/',
      'quorva://u@localhost/',
      'quorva://LOCALHOST/',
      'quorva://localhost./',
      'data:text/html,<p>data</p>',
      'about:blank',
      'file:///etc/passwd',
      'mailto:ann@example.com',
    ].map((url) => [`location.href to ${url}`, to(url)]),
  ];
  for (const [label, source] of navigations) {
    await app.script(`window.__e2eMarker = 'kept'; ${source}`);
    await staysOnTheApp(label, hits.length);
  }
  assert.equal(await app.script('return window.__e2eOpened'), null, 'window.open gave a window');

  // Real clicks: a link, and target="_blank" with an address the shell
  // plugin does not take.
  for (const [label, href, target] of [
    ['a link click', `${away}/away`, ''],
    ['a _blank link', 'quorva://localhost/blank', '_blank'],
  ]) {
    await app.script(
      `window.__e2eMarker = 'kept';
         const a = document.createElement('a');
         a.id = 'e2e-link'; a.href = arguments[0]; a.textContent = 'go';
         if (arguments[1]) a.target = arguments[1];
         a.style.cssText = 'position:fixed;top:300px;left:400px;z-index:99999;font-size:20px';
         document.body.appendChild(a);`,
      href,
      target,
    );
    const hitsBefore = hits.length;
    await app.driver.findElement(By.id('e2e-link')).click();
    await staysOnTheApp(label, hitsBefore);
    await app.script(`document.getElementById('e2e-link').remove()`);
  }
  assert.deepEqual(await app.driver.getAllWindowHandles(), handles, 'a new window was opened');
  assert.equal(await app.script('return location.href'), start);
});

// A frame's srcdoc address passes the navigation policy, which cannot tell
// frames apart. In the window it would be an empty document of no origin,
// with no policy (eval runs) and no bridge: the window goes back to the page.
test('the window never stays on a srcdoc address', async () => {
  const start = await app.script('return location.href');
  const rows = [
    ["location.href = 'about:srcdoc'", `location.href = 'about:srcdoc'`],
    ["location.replace('about:srcdoc')", `location.replace('about:srcdoc')`],
  ];
  for (const [label, source] of rows) {
    await app.script(`window.__e2eMarker = 'kept'; ${source}`);
    await reloaded(`${label}: no app page came back`);
    await app.waitForPageReady();
    assert.equal(await app.script('return location.href'), start, label);
    assert.equal(await app.invoke('greet', { name: 'back' }), greeting('back'), label);
  }
});

// The app's own script and stylesheet are answers of its origin, but no
// page of its: never the window's document, and a frame pointed at one
// stays blank, held to the page's policy, with no bridge.
test("the app's script and stylesheet are never a document, in the window or a frame", async () => {
  const assets = await app.script(
    `return [document.querySelector('link[rel=stylesheet]')?.href ?? null,
             document.querySelector('script[src]')?.src ?? null]`,
  );
  assert.ok(
    assets.every((a) => typeof a === 'string' && a.startsWith('quorva://localhost/assets/')),
    `the page's assets: ${assets}`,
  );
  const before = hits.length;
  for (const asset of assets) {
    await app.script(`window.__e2eMarker = 'kept'; location.href = arguments[0];`, asset);
    await staysOnTheApp(`${asset} as the document`, hits.length);

    const shown = await app.script(
      `const [src, away] = arguments;
       const f = document.createElement('iframe');
       f.id = 'e2e-frame'; f.src = src;
       await new Promise((resolve) => { f.onload = resolve; setTimeout(resolve, 2000);
                                        document.body.appendChild(f); });
       const w = f.contentWindow;
       let evaluated;
       try { evaluated = w.eval('6 * 7'); } catch (e) { evaluated = e.name; }
       let fetched;
       try { await w.fetch(away + '/frame-fetch'); fetched = 'fetched'; } catch (e) { fetched = e.name; }
       const image = w.document.createElement('img');
       image.src = away + '/frame-image.png';
       w.document.body?.appendChild(image);
       await new Promise((resolve) => setTimeout(resolve, 200));
       const handlers = w.webkit && w.webkit.messageHandlers;
       return {href: w.location.href, evaluated, fetched, bridge: typeof w.__QUORVA_BRIDGE__,
               handler: typeof (handlers && handlers.quorva)};`,
      asset,
      away,
    );
    await removeFrame();
    assert.deepEqual(
      shown,
      {
        href: 'about:blank',
        evaluated: 'EvalError',
        fetched: 'TypeError',
        bridge: 'undefined',
        handler: 'undefined',
      },
      `${asset} in a frame`,
    );
  }
  assert.deepEqual(hits.slice(before), [], 'another origin was reached');
  assert.equal(await app.invoke('greet', { name: 'top' }), greeting('top'));
});

// Waits for a new document with the bridge. A script the driver runs while
// the old one unloads fails, and only means "not yet".
async function reloaded(message) {
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    const done = await app
      .script(`return window.__e2eMarker === undefined && !!window.__QUORVA_BRIDGE__`)
      .catch(() => false);
    if (done) return;
    await sleep(50);
  }
  assert.fail(message);
}

// Every address of the app's origin is its page, whatever its path, query or
// fragment holds: the page's half and the host agree, before and after a
// reload there.
test('greet answers on every address of the app, and after a reload there', async () => {
  const rows = [
    ["location.hash = '50% off'", `location.hash = '50% off'`],
    ["pushState('/accounts?q=100%')", `history.pushState(null, '', '/accounts?q=100%')`],
    ["pushState('/x?q=%FF')", `history.pushState(null, '', '/x?q=%FF')`],
    ["pushState('/a b?%00#%')", `history.pushState(null, '', '/a b?%00#%')`],
    // The origin with an empty path: a new document, which a path pattern
    // ("quorva://localhost/*") would leave without the bridge.
    ...['quorva://localhost', 'quorva://localhost?q', 'quorva://localhost#top'].map((url) => [
      `location.href = '${url}'`,
      `window.__e2eMarker = 'kept'; location.href = '${url}'`,
      true,
    ]),
  ];
  for (const [label, source, navigates] of rows) {
    await app.script(source);
    if (navigates) {
      await reloaded(`${label}: the window did not load it`);
      await app.waitForPageReady();
    }
    const href = await app.script('return location.href');
    assert.equal(await app.invoke('greet', { name: 'odd' }), greeting('odd'), `${label}: ${href}`);
    await app.script(`window.__e2eMarker = 'kept'; location.reload();`);
    await reloaded(`${label}: the reload of ${href} was refused`);
    await app.waitForPageReady();
    assert.equal(await app.script('return location.href'), href, label);
    assert.equal(
      await app.invoke('greet', { name: 'reloaded' }),
      greeting('reloaded'),
      `${label}, reloaded`,
    );
  }
  await goTo(app, '/');
});

// The app needs no network: markup alone opens no connection, and neither
// does a real click on a link the window refuses to follow.
test('markup and a clicked foreign link open no connection', async () => {
  const connections = [];
  const listener = net.createServer((socket) => {
    connections.push(socket.remotePort);
    socket.destroy();
  });
  await new Promise((resolve) => listener.listen(0, '127.0.0.1', resolve));
  const target = `http://127.0.0.1:${listener.address().port}`;
  try {
    const rows = [
      ['a preconnect', `<link rel="preconnect" href="${target}">`],
      ['an anonymous preconnect', `<link rel="preconnect" href="${target}" crossorigin>`],
      ['a dns-prefetch', `<link rel="dns-prefetch" href="${target}">`],
      ['a prefetch', `<link rel="prefetch" href="${target}/prefetch">`],
      ['a preload', `<link rel="preload" as="image" href="${target}/preload.png">`],
    ];
    for (const [label, markup] of rows) {
      await app.script(`document.head.insertAdjacentHTML('beforeend', arguments[0])`, markup);
      await sleep(500);
      assert.deepEqual(connections, [], `${label} opened a connection`);
    }
    await app.script(
      `window.__e2eMarker = 'kept';
       const a = document.createElement('a');
       a.id = 'e2e-link'; a.href = arguments[0]; a.textContent = 'go';
       a.style.cssText = 'position:fixed;top:300px;left:400px;z-index:99999;font-size:20px';
       document.body.appendChild(a);`,
      `${target}/away`,
    );
    await app.driver.findElement(By.id('e2e-link')).click();
    await staysOnTheApp('a clicked foreign link', hits.length);
    await sleep(500);
    assert.deepEqual(connections, [], 'the clicked link opened a connection');
  } finally {
    await app.script(
      `document.getElementById('e2e-link')?.remove();
       for (const l of document.querySelectorAll('link[rel=preconnect], link[rel=dns-prefetch],' +
                                                 'link[rel=prefetch], link[rel=preload]')) l.remove();`,
    );
    await new Promise((resolve) => listener.close(resolve));
  }
});

test("the router's history, back and forward included, keeps working", async () => {
  await app.script(`window.__e2eMarker = 'kept'`);
  await goTo(app, '/accounts');
  await app.driver.navigate().back();
  await app.waitFor(`return location.pathname === '/'`, 'back did not return to /');
  await app.driver.navigate().forward();
  await app.waitFor(`return location.pathname === '/accounts'`, 'forward did not return');
  assert.equal(await app.script('return window.__e2eMarker'), 'kept', 'history left the document');
  await goTo(app, '/');
});

test('open_browser refuses every address but web and mail ones, saying why', async () => {
  const scheme = (name) =>
    `refused an address with the scheme "${name}": only http, https, ` +
    'mailto and tel addresses are opened';
  const relative =
    'refused a relative address: only absolute http, https, mailto and tel ' +
    'addresses are opened';
  const control = (unit) => `refused an address with a control character (${unit})`;
  const rows = [
    ['javascript:alert(1)', scheme('javascript')],
    ['file:///etc/passwd', scheme('file')],
    ['data:text/html,x', scheme('data')],
    ['vbscript:x', scheme('vbscript')],
    ['quorva://localhost/', scheme('quorva')],
    ['/etc/passwd', relative],
    ['example.com', relative],
    ['-x', relative],
    ['https:', 'refused an https address without a host'],
    ['https://example.com/\nx', control('U+000A')],
    ['https://example.com/\rx', control('U+000D')],
    ['https://example.com/\tx', control('U+0009')],
    ['https://example.com/\u0000x', 'nul byte found in provided data'],
  ];
  for (const [url, want] of rows) {
    assert.deepEqual(
      await app.invoke('open_browser', { url }),
      { rejected: want },
      JSON.stringify(url),
    );
  }
});

test('page strings with lone surrogates are answered', async () => {
  const results = await app.invokeAll([
    ['greet', { name: 'a\uD800b' }],
    ['greet', { name: '\uDC00' }],
    ['greet', { name: '\uD83D\uDE00 \uDE00\uD83D' }],
    ['gr\uD800', {}],
  ]);
  assert.deepEqual(results, [
    { ok: true, value: greeting('a\uFFFDb') },
    { ok: true, value: greeting('\uFFFD') },
    { ok: true, value: greeting('\uD83D\uDE00 \uFFFD\uFFFD') },
    { ok: false, error: 'Command gr\uFFFD not found' },
  ]);
});

// The key's half refuses a message over its limit before posting it: the
// host never holds it, and the app goes on answering.
test('an oversized message is refused in the page, naming the limit', async () => {
  const limit = 16 * 1024 * 1024;
  const refused =
    'the request is larger than the command bridge takes: at most 16 MiB (16777216 bytes) of UTF-8';
  // [label, the name's source in the page, answered]: ASCII counts a byte a
  // unit; "€" is one unit and three bytes.
  const rows = [
    ['ASCII over the limit', `'a'.repeat(${limit})`, false],
    ['three-byte characters over the limit', `'\u20ac'.repeat(${Math.ceil(limit / 3)})`, false],
    [
      'three-byte characters under the limit',
      `'\u20ac'.repeat(${Math.floor(limit / 3) - 64})`,
      true,
    ],
    ['a command name over the limit', null, false],
  ];
  for (const [label, name, answered] of rows) {
    const outcome = await app.script(
      `const call = ${name === null ? `window.__QUORVA_BRIDGE__.invoke('g'.repeat(${limit}), {})` : `window.__QUORVA_BRIDGE__.invoke('greet', {name: ${name}})`};
       return call.then((v) => ({ok: true, length: v.length}), (e) => ({ok: false, error: e}));`,
    );
    if (answered) {
      assert.equal(outcome.ok, true, `${label}: ${outcome.error}`);
    } else {
      assert.deepEqual(outcome, { ok: false, error: refused }, label);
    }
    assert.equal(await app.invoke('greet', { name: 'after' }), greeting('after'), label);
  }
});

// A getter the page puts where the bridge's dictionaries would look runs
// page code, which calls invoke again, in the middle of a request.
test('page getters calling invoke mid-request cannot cross two calls', async () => {
  for (const member of ['bubbles', 'cancelable', 'composed', 'detail', 'relatedTarget', 'id']) {
    const outcome = await app.script(
      `const member = arguments[0];
       let inner = null;
       Object.defineProperty(Object.prototype, member, {configurable: true, get() {
         if (!inner) inner = window.__QUORVA_BRIDGE__.invoke('greet', {name: 'inner'});
         return undefined;
       }});
       let outer;
       try {
         outer = window.__QUORVA_BRIDGE__.invoke('greet', {name: 'outer'});
       } finally {
         delete Object.prototype[member];
       }
       const settle = (p) => p && p.then((v) => v, (e) => ({rejected: e}));
       const timeout = new Promise((r) => setTimeout(() => r('unsettled'), 3000));
       return Promise.all([Promise.race([settle(outer), timeout]),
                           inner && Promise.race([settle(inner), timeout])]);`,
      member,
    );
    assert.deepEqual(outcome, [greeting('outer'), null], member);
  }
});

// xdg-open without a desktop environment runs the browser in the foreground
// until it exits; open_browser answers once it has started.
test('open_browser answers once the handler has started, and drops calls of a gone page', async () => {
  const launched = () =>
    fs.existsSync(browser.launches)
      ? fs.readFileSync(browser.launches, 'utf8').trim().split('\n').length
      : 0;
  const outcome = await app.script(
    `const opens = Promise.allSettled(Array.from({length: 12}, (_, i) =>
         window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/' + i})));
     let settled = false;
     opens.then(() => { settled = true; });
     const greeting = await window.__QUORVA_BRIDGE__.invoke('greet', {name: 'meanwhile'});
     const answeredFirst = !settled;
     const results = await opens;
     return {greeting, answeredFirst, results: results.map((r) => r.status + ':' + (r.status === 'fulfilled' ? r.value : r.reason))};`,
  );
  assert.equal(outcome.greeting, greeting('meanwhile'));
  assert.ok(outcome.answeredFirst, 'the app stopped answering while the openers ran');
  assert.deepEqual(outcome.results, Array(12).fill('fulfilled:null'));
  assert.equal(launched(), 12, 'every call started the browser');

  // Many more than the few that start at once, then the page goes away.
  await app.script(
    `for (let i = 0; i < 60; ++i) {
       window.__QUORVA_BRIDGE__.invoke('open_browser', {url: 'https://example.com/r' + i});
     }`,
  );
  await app.driver.navigate().refresh();
  await app.waitForPageReady();
  await sleep(3000);
  const after = launched();
  await sleep(3000);
  assert.equal(launched(), after, 'calls of the gone page went on starting');
  assert.ok(after - 12 < 60, `all ${after - 12} calls of the gone page were started`);
  assert.equal(await app.invoke('greet', { name: 'after' }), greeting('after'));
});
