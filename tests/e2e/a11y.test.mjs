// xvfb-screen: 1920x1080x24
// axe-core in the real window, on each screen in the state a user first
// reaches. Any critical or serious violation that no note below explains
// fails the screen; every violation found is printed, with measured ratios.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, beforeEach, test } from 'node:test';

import { By, artifactsDir, launchForFile } from './harness.mjs';
import { choose, clickButton, goTo, settled, typeInto } from './page.mjs';

const AXE_SOURCE = fs.readFileSync(
  createRequire(import.meta.url).resolve('axe-core/axe.min.js'),
  'utf8',
);

// Violations a screen keeps on purpose. `html` narrows a note to the nodes
// whose markup contains it.
const NOTES = [
  {
    rule: 'page-has-heading-one',
    why: 'page titles are level-3 headings (Typography.Title level 3); the app has no h1',
  },
  {
    rule: 'region',
    html: 'ant-message',
    why: "toasts draw in Ant Design's holder at the end of the body, outside the layout's regions",
  },
  {
    rule: 'color-contrast',
    html: 'ant-tag-success',
    why:
      "the status tag keeps the theme's success colour #287353 on the tint Ant Design " +
      'derives from it',
  },
  {
    rule: 'color-contrast',
    html: 'ant-tag-orange',
    why: "the Amazon tag keeps Ant Design's orange preset",
  },
];

function noteFor(rule, node) {
  return NOTES.find((n) => n.rule === rule && (!n.html || node.html.includes(n.html)));
}

async function openDialog(app, button) {
  await clickButton(app, button, '.app-content');
  await settled(app, '.ant-modal');
}

// Submits the open dialog and waits for its row and for the dialog to go.
async function submitDialog(app, button) {
  await clickButton(app, button, '.ant-modal');
  await settled(app, '.app-content .ant-table-row');
  await app.waitFor(
    `return [...document.querySelectorAll('.ant-modal-wrap')]
                       .every((w) => getComputedStyle(w).display === 'none')`,
    'the dialog did not close',
  );
}

// Screen, then how to reach its state from wherever the last one left off.
const SCREENS = [
  [
    'dashboard',
    async (app) => {
      await goTo(app, '/');
      await app.findByText('.ant-card', 'Hello, Quorva User!');
    },
  ],
  [
    'dashboard, menu collapsed',
    async (app) => {
      await app.driver.findElement(By.css('.ant-layout-sider-trigger')).click();
      await settled(app, '.ant-layout-sider-collapsed');
    },
  ],
  [
    'accounts, add dialog open',
    async (app) => {
      await app.driver.findElement(By.css('.ant-layout-sider-trigger')).click();
      await app.waitFor(
        `return !document.querySelector('.ant-layout-sider-collapsed')`,
        'the menu did not expand',
      );
      await goTo(app, '/accounts');
      await openDialog(app, '添加账号');
    },
  ],
  [
    'accounts, one account',
    async (app) => {
      await typeInto(app, '账号名称', 'Shop One');
      await typeInto(app, '商户ID', 'M-1');
      await choose(app, '市场', '美国 (US)');
      await submitDialog(app, '添加');
    },
  ],
  [
    'tasks, one task',
    async (app) => {
      await goTo(app, '/tasks');
      await openDialog(app, '创建任务');
      await choose(app, '任务类型', '评论采集');
      await submitDialog(app, '创建');
    },
  ],
  [
    'sessions, one running',
    async (app) => {
      await goTo(app, '/browser');
      await clickButton(app, '新建会话', '.app-content');
      await clickButton(app, '启动', '.app-content .ant-list');
      await settled(app, '.app-content .ant-tag-success');
    },
  ],
  [
    'sessions, one stopped',
    async (app) => {
      await clickButton(app, '停止', '.app-content .ant-list');
      await settled(app, '.app-content .ant-tag-error');
    },
  ],
  [
    'settings',
    async (app) => {
      await goTo(app, '/settings');
      await app.findByText('.ant-card', 'API 配置');
    },
  ],
];

// Runs axe over the whole document. Colour checks need each node on screen
// to find its background, so the content area is scrolled through and the
// colour results of every position are merged.
async function audit(app) {
  if (!(await app.script('return !!window.axe'))) await app.script(AXE_SOURCE);
  return app.script(`
    const content = document.querySelector('.app-content');
    const merged = new Map();
    const add = (v) => {
      const known = merged.get(v.id) ||
                    {id: v.id, impact: v.impact, help: v.help, nodes: new Map()};
      for (const n of v.nodes) {
        const data = (n.any[0] || n.all[0] || n.none[0] || {}).data || {};
        known.nodes.set(n.target.join(' '), {
          target: n.target, html: n.html.slice(0, 160), summary: n.failureSummary,
          ratio: data.contrastRatio, fg: data.fgColor, bg: data.bgColor, fontSize: data.fontSize,
        });
      }
      merged.set(v.id, known);
    };
    const frame = () =>
        new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    const run = (only) => axe.run(document, only ? {runOnly: ['color-contrast']} : {});
    return (async () => {
      const first = await run(false);
      first.violations.forEach(add);
      const step = Math.max(1, content.clientHeight - 40);
      for (let top = step; top < content.scrollHeight - content.clientHeight + step; top += step) {
        content.scrollTop = top;
        await frame();
        (await run(true)).violations.forEach(add);
      }
      content.scrollTop = 0;
      return [...merged.values()].map((v) => ({...v, nodes: [...v.nodes.values()]}));
    })();`);
}

// Buttons whose accessible name, as axe computes it, begins with the English
// name of an icon on the screen ("plus 添加账号", "left"): the icon is read
// before, or instead of, the Chinese label. Needs axe loaded (audit does it).
async function iconNamedButtons(app) {
  return app.script(`
    const icons = [...new Set([...document.querySelectorAll('.anticon[aria-label]')]
        .map((icon) => icon.getAttribute('aria-label').toLowerCase()))];
    axe.setup(document);
    try {
      return [...document.querySelectorAll('button, [role="button"]')]
        .map((element) => ({element, node: axe.utils.getNodeFromTree(element)}))
        .filter(({node}) => node && axe.commons.dom.isVisibleToScreenReaders(node))
        .map(({element, node}) => ({
          name: axe.commons.text.accessibleTextVirtual(node).trim(),
          html: element.outerHTML.slice(0, 160),
        }))
        .filter(({name}) => icons.some((icon) => name.toLowerCase().startsWith(icon)));
    } finally {
      axe.teardown();
    }`);
}

const app = launchForFile('a11y');
const findings = {};
after(() => {
  fs.writeFileSync(path.join(artifactsDir('logs'), 'a11y.json'), JSON.stringify(findings, null, 2));
});
beforeEach(async () => {
  if (app.driver) await app.settle();
});

for (const [screen, reach] of SCREENS) {
  test(`axe: ${screen}`, async (t) => {
    await reach(app);
    // The pointer rests where the last click left it; park it on the logo so
    // that no hover colour is measured. Two moves: a move to where the driver
    // thinks the pointer already is sends no event.
    await app.driver.actions().move({ x: 4, y: 4 }).move({ x: 2, y: 2 }).perform();
    await app.settle();
    const violations = await audit(app);
    findings[screen] = violations;
    const unexplained = [];
    for (const v of violations) {
      for (const node of v.nodes) {
        const note = noteFor(v.id, node);
        const ratio = node.ratio
          ? ` ${node.ratio}:1 (${node.fg} on ${node.bg}, ${node.fontSize})`
          : '';
        const where = node.target.join(' ');
        t.diagnostic(`${v.impact} ${v.id}${ratio} ${where}${note ? ` (noted: ${note.why})` : ''}`);
        if (!note && (v.impact === 'critical' || v.impact === 'serious')) {
          unexplained.push(`${v.impact} ${v.id}: ${v.help}\n  ${where}${ratio}\n  ${node.html}`);
        }
      }
    }
    await app.screenshot(`a11y-${screen.replace(/[^a-z]+/g, '-')}`);
    assert.ok(unexplained.length === 0, `${screen}:\n${unexplained.join('\n')}`);
    assert.deepEqual(await iconNamedButtons(app), [], `${screen}: buttons named by an icon`);
  });
}
