// xvfb-screen: 1920x1080x24
// The running statistic's icon turns, unless the desktop has GTK's
// animations off, which WebKit hands to the page as prefers-reduced-motion:
// then it stands still and the idle dashboard runs no animation at all.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { launchApp } from './harness.mjs';

// The page's motion as it sits idle on the dashboard.
async function motion(app) {
  return app.script(
    `const icon = document.querySelector('.anticon-spin');
     return {
       reduced: matchMedia('(prefers-reduced-motion: reduce)').matches,
       icon: icon ? getComputedStyle(icon).animationName : null,
       moving: document.getAnimations().some((a) => a.playState === 'running'),
     };`,
  );
}

test('the icon turns, and stands still where GTK animations are off', async () => {
  const cases = [
    { animations: null, want: { reduced: false, icon: 'loadingCircle', moving: true } },
    { animations: 'true', want: { reduced: false, icon: 'loadingCircle', moving: true } },
    { animations: 'false', want: { reduced: true, icon: 'none', moving: false } },
  ];
  for (const { animations, want } of cases) {
    const config = fs.mkdtempSync(path.join(process.env.XDG_CONFIG_HOME, 'motion-'));
    if (animations != null) {
      fs.mkdirSync(path.join(config, 'gtk-3.0'));
      fs.writeFileSync(
        path.join(config, 'gtk-3.0/settings.ini'),
        `[Settings]\ngtk-enable-animations=${animations}\n`,
      );
    }
    const app = await launchApp(`motion-${animations}`, {
      env: { ...process.env, XDG_CONFIG_HOME: config },
    });
    try {
      await app.settle();
      assert.deepEqual(await motion(app), want, `gtk-enable-animations=${animations}`);
    } finally {
      await app.close();
    }
  }
});
