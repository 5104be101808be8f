// What the app sets in its environment is for WebKit's processes alone: the
// web process gets the app's fontconfig file (and, drawing in software,
// GTK's GL switch), while the browser that open_browser starts through
// xdg-open gets the environment the app was started with, unchanged.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';

import { defaultBrowser, launchApp } from './harness.mjs';

const APP_ID = 'com.quorva.desktop';
const SET_FOR_WEBKIT = ['FONTCONFIG_FILE', 'GDK_GL', '__EGL_VENDOR_LIBRARY_FILENAMES'];

function environOf(pid) {
  return fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
}

// The web processes started with this XDG_CACHE_HOME.
function webProcesses(cache) {
  const found = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const argv0 = fs.readFileSync(`/proc/${pid}/cmdline`, 'latin1').split('\0')[0];
      const env = environOf(pid);
      if (argv0.endsWith('WebKitWebProcess') && env.includes(`XDG_CACHE_HOME=${cache}`))
        found.push(env);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}

test("the browser gets the user's environment, the web process what the app sets", async () => {
  const scratch = fs.mkdtempSync(path.join(process.env.XDG_CACHE_HOME, 'environment-'));
  const [data, config, cache] = ['data', 'config', 'cache'].map((d) => path.join(scratch, d));
  const seen = path.join(scratch, 'browser-environ');
  // The session's default https handler, which xdg-open runs.
  defaultBrowser(scratch, `cat /proc/$$/environ > '${seen}.tmp'\nmv '${seen}.tmp' '${seen}'`, {
    data,
    config,
  });
  const env = {
    ...process.env,
    XDG_DATA_HOME: data,
    XDG_CONFIG_HOME: config,
    XDG_CACHE_HOME: cache,
    QUORVA_E2E_USERS_OWN: 'kept as it was',
  };
  for (const name of SET_FOR_WEBKIT) delete env[name];

  // The first start builds the font file; the next one hands it to WebKit.
  const stamp = path.join(cache, APP_ID, 'fontconfig/fonts.stamp');
  let app = await launchApp('environment-first', { env });
  try {
    for (let i = 0; i < 300 && !fs.existsSync(stamp); i++) await sleep(100);
    assert.ok(fs.existsSync(stamp), 'the first start built no font file');
  } finally {
    await app.close();
  }

  app = await launchApp('environment-next', { env });
  try {
    const web = webProcesses(cache);
    assert.notEqual(web.length, 0, 'no web process of this app found');
    for (const variables of web)
      assert.ok(
        variables.includes(`FONTCONFIG_FILE=${path.join(cache, APP_ID, 'fontconfig/fonts.conf')}`),
      );

    assert.equal(await app.invoke('open_browser', { url: 'https://example.com/env' }), null);
    for (let i = 0; i < 100 && !fs.existsSync(seen); i++) await sleep(100);
    const variables = fs.readFileSync(seen, 'utf8').split('\0');
    assert.ok(variables.includes('QUORVA_E2E_USERS_OWN=kept as it was'));
    for (const name of SET_FOR_WEBKIT)
      assert.deepEqual(
        variables.filter((v) => v.startsWith(`${name}=`)),
        [],
        `the browser inherited ${name}`,
      );
  } finally {
    await app.close();
  }
});
