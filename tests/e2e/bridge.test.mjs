// The command bridge of the real window: the host's answers and refusals as
// the page sees them, and the plugins' page scripts.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { allModuleCommandNames } from './catalogue.mjs';
import { By, GREETING, greeting, launchForFile } from './harness.mjs';

const SYSTEM_LINE = '系统: linux (x86_64) | 版本: 0.0.2';

const app = launchForFile('bridge');

test('the dashboard shows the greeting and system line from the host', async () => {
  const card = await app.findByText('.ant-card', GREETING, 10_000);
  await app.driver.wait(
    async () => (await app.text(card)).includes(SYSTEM_LINE),
    10_000,
    'the system line did not appear in the greeting card',
  );
  const line = await card.findElement(By.css('.ant-typography-secondary'));
  assert.equal(await app.text(line), SYSTEM_LINE);
});

test('greet inserts the name exactly as sent', async () => {
  const names = [
    'Ann',
    '',
    `"O'Neil" <b>&amp;</b>`,
    'Zoë 张伟 Ωμέγα 🙂',
    'a\u0000b',
    '  x  ',
    'line\nbreak',
  ];
  const results = await app.invokeAll(names.map((name) => ['greet', { name }]));
  assert.deepEqual(
    results,
    names.map((name) => ({ ok: true, value: greeting(name) })),
  );
});

test('argument errors and unknown names are refused with their texts', async () => {
  const cases = [
    [['greet'], 'invalid args `name` for command `greet`: command greet missing required key name'],
    [
      ['greet', {}],
      'invalid args `name` for command `greet`: command greet missing required key name',
    ],
    [
      ['greet', { nom: 'Ann' }],
      'invalid args `name` for command `greet`: command greet missing required key name',
    ],
    [
      ['greet', [1, 2, 3]],
      'invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload',
    ],
    [
      ['greet', new Array(0)],
      'invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call used a bytes payload',
    ],
    [['Greet', { name: 'Ann' }], 'Command Greet not found'],
    [['greet ', { name: 'Ann' }], 'Command greet  not found'],
    [['get_system_info2'], 'Command get_system_info2 not found'],
    [['', {}], 'Command  not found'],
    [
      ['open_browser'],
      'invalid args `url` for command `open_browser`: command open_browser missing required key url',
    ],
    [['open_browser', { url: 'https://example.com/\u0000x' }], 'nul byte found in provided data'],
  ];
  for (const [[cmd, args], want] of cases) {
    assert.deepEqual(
      await app.invoke(cmd, args),
      { rejected: want },
      `${JSON.stringify(cmd)} ${JSON.stringify(args)}`,
    );
  }

  const wrongType = [
    [
      ['greet', { name: 5 }],
      'invalid args `name` for command `greet`: invalid type: integer `5`, expected a string',
    ],
    [['greet', { name: null }], 'invalid args `name` for command `greet`: invalid type: '],
    [['greet', { name: ['Ann'] }], 'invalid args `name` for command `greet`: invalid type: '],
    [
      ['open_browser', { url: true }],
      'invalid args `url` for command `open_browser`: invalid type: ',
    ],
  ];
  for (const [[cmd, args], prefix] of wrongType) {
    const result = await app.invoke(cmd, args);
    assert.equal(
      typeof result?.rejected,
      'string',
      `${cmd} ${JSON.stringify(args)}: ${JSON.stringify(result)}`,
    );
    assert.ok(
      result.rejected.startsWith(prefix),
      `${JSON.stringify(result.rejected)} should start with ${prefix}`,
    );
  }
});

test('get_system_info answers the build target, whatever the arguments', async () => {
  const want = { os: 'linux', arch: 'x86_64', version: '0.0.2' };
  for (const args of [undefined, {}, { extra: 1, nested: { a: [1, 2] }, name: 'x' }]) {
    const info = await app.invoke('get_system_info', args);
    assert.deepEqual(info, want);
    // The members' order as the page gets it: WebDriver's own serialisation
    // of the object does not keep it (WebKitGTK 2.54's does not).
    const keys = await app.script(
      `return window.__QUORVA_BRIDGE__.invoke('get_system_info', arguments[0])
         .then((value) => Object.keys(value));`,
      args ?? {},
    );
    assert.deepEqual(keys, ['os', 'arch', 'version']);
  }
});

test('every module command is refused by the permission table', async () => {
  const names = [
    ...allModuleCommandNames(),
    // names outside the catalogue are refused the same way, not "not found"
    'plugin:dialog|confirm',
    'plugin:nosuch|thing',
    'plugin:shell|nosuch',
    'plugin:greet',
    'plugin:',
    'plugin:|',
  ];
  const results = await app.invokeAll(
    names.map((name) => [name, { path: 'https://example.com', message: 'x' }]),
  );
  const wrong = names
    .map((name, i) => ({ name, got: results[i] }))
    .filter(({ name, got }) => got.ok || got.error !== `Command ${name} not allowed by ACL`);
  assert.deepEqual(
    wrong,
    [],
    `${wrong.length} of ${names.length} module commands were not refused as expected`,
  );
});

test('alert shows nothing and confirm rejects with the refusal', async () => {
  const outcome = await app.script(`
    const returned = window.alert('x');
    const pending = window.confirm('x');
    const isPromise = pending instanceof Promise;
    return Promise.resolve(pending).then(
      (value) => ({returned: returned === undefined, isPromise, settled: 'resolved', value}),
      (error) => ({returned: returned === undefined, isPromise, settled: 'rejected', error}));`);
  assert.deepEqual(outcome, {
    returned: true,
    isPromise: true,
    settled: 'rejected',
    error: 'Command plugin:dialog|confirm not allowed by ACL',
  });
  // A native dialog would be reported by the driver as an open alert.
  await assert.rejects(app.driver.switchTo().alert(), { name: 'NoSuchAlertError' });
});

test('a _blank https link opens nothing and the page stays', async () => {
  await app.script(`
    window.__e2eMarker = 'kept';
    window.__e2eClicks = [];
    window.addEventListener('click', (e) => window.__e2eClicks.push({
      id: e.target.closest('a') && e.target.closest('a').id, prevented: e.defaultPrevented }));
    for (const [id, href, target] of [['e2e-blank', 'https://example.com/', '_blank'],
                                      ['e2e-anchor', '#e2e-here', '']]) {
      const a = document.createElement('a');
      a.id = id; a.href = href; a.textContent = id;
      if (target) a.target = target;
      a.style.cssText = 'position:fixed;top:' + (id === 'e2e-blank' ? 300 : 340) + 'px;left:400px;z-index:99999;font-size:20px';
      document.body.appendChild(a);
    }`);
  const before = await app.script('return location.href');
  const handles = await app.driver.getAllWindowHandles();

  await app.driver.findElement(By.id('e2e-blank')).click();
  // A same-page anchor afterwards proves the page is still live and that
  // other links keep their own behaviour.
  await app.driver.findElement(By.id('e2e-anchor')).click();
  await app.waitFor('return location.hash === "#e2e-here"', 'the plain anchor did not navigate');

  const state = await app.script(
    'return {marker: window.__e2eMarker, clicks: window.__e2eClicks, href: location.href}',
  );
  assert.equal(state.marker, 'kept', 'the page was reloaded or replaced');
  assert.equal(state.href, before.replace(/#.*$/, '') + '#e2e-here');
  assert.deepEqual(state.clicks, [
    { id: 'e2e-blank', prevented: true },
    { id: 'e2e-anchor', prevented: false },
  ]);
  assert.deepEqual(await app.driver.getAllWindowHandles(), handles, 'a new window was opened');
  await app.script(`history.replaceState(null, '', location.pathname);
                    document.getElementById('e2e-blank').remove(); document.getElementById('e2e-anchor').remove();`);
});
