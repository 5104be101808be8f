// What a user does with the app's Ant Design screens, written once: find a
// form field by its label, pick from a list, use the side menu, read a table.
import {By, Key} from 'selenium-webdriver';

// Waits until an element matching css is displayed and no enter animation
// is running on it (clicks during a zoom or slide can miss).
export async function settled(app, css, timeout = 15_000) {
  return app.driver.wait(async () => {
    const element = await app.driver.executeScript(
        `for (const e of document.querySelectorAll(arguments[0])) {
           const r = e.getBoundingClientRect();
           if (r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden' &&
               !/-(enter|appear|leave)\\b/.test(e.className)) return e;
         }
         return null;`,
        css);
    return element || null;
  }, timeout, `${css} did not settle on screen`);
}

// The element matching css inside the visible form item labelled `label`,
// or null.
async function lookupControl(app, label, css) {
  return app.driver.executeScript(
      `const [label, css] = arguments;
       for (const item of document.querySelectorAll('.ant-form-item')) {
         const l = item.querySelector('.ant-form-item-label label');
         if (!l || l.textContent.trim() !== label) continue;
         const r = item.getBoundingClientRect();
         if (r.width === 0 || r.height === 0) continue;
         return item.querySelector(css);
       }
       return null;`,
      label, css);
}

async function formControl(app, label, css) {
  return app.driver.wait(async () => (await lookupControl(app, label, css)) || null, 10_000,
                         `no ${css} in the form field labelled ${label}`);
}

export async function typeInto(app, label, text, {clear = false} = {}) {
  const input = await formControl(app, label, 'input');
  if (clear) {
    await input.sendKeys(Key.chord(Key.CONTROL, 'a'), Key.BACK_SPACE);
  }
  await input.sendKeys(text);
  return input;
}

export async function inputValue(app, label) {
  const input = await formControl(app, label, 'input');
  return input.getAttribute('value');
}

export async function choose(app, label, option) {
  const selector = await formControl(app, label, '.ant-select-selector');
  await selector.click();
  const dropdown = await settled(app, '.ant-select-dropdown:not(.ant-select-dropdown-hidden)');
  const item = await dropdown.findElement(
      By.xpath(`.//div[contains(@class,'ant-select-item-option') and @title=${JSON.stringify(option)}]`));
  await item.click();
  // WebKit's driver reports no text for the selection's span; read the DOM.
  await app.driver.wait(async () => {
    const chosen = await lookupControl(app, label, '.ant-select-selection-item');
    return chosen && (await app.driver.executeScript('return arguments[0].textContent', chosen)) === option;
  }, 10_000, `${label} did not take ${option}`);
}

export async function clickButton(app, text, within = 'body') {
  const button = await app.driver.wait(async () => app.driver.executeScript(
      `const [text, within] = arguments;
       for (const scope of document.querySelectorAll(within)) {
         for (const b of scope.querySelectorAll('button')) {
           const r = b.getBoundingClientRect();
           if (r.width > 0 && b.textContent.replace(/\\s+/g, '') === text.replace(/\\s+/g, '')) return b;
         }
       }
       return null;`,
      text, within) || null, 10_000, `no button ${text} in ${within}`);
  await button.click();
  return button;
}

// Clicks the side-menu item for path, as a user would, and waits for the route.
export async function goTo(app, path) {
  const item = await app.driver.findElement(
      By.xpath(`//ul[contains(@class,'ant-menu')]//li[.//a[@href=${JSON.stringify(path)}]]`));
  await item.click();
  await app.waitFor(`return location.pathname === arguments[0]`, `the route did not become ${path}`, 10_000, path);
}

export async function pageTitle(app) {
  return app.driver.executeScript(
      `const h = document.querySelector('.app-content h3'); return h ? h.textContent : null`);
}

export async function selectedMenuItems(app) {
  return app.driver.executeScript(
      `return [...document.querySelectorAll('.ant-menu-item-selected')].map((li) => li.textContent)`);
}

// The rows of the first table on the page, each as a list of cell texts.
export async function tableRows(app) {
  return app.driver.executeScript(
      `return [...document.querySelectorAll('.app-content .ant-table-tbody tr.ant-table-row')]
         .map((tr) => [...tr.children].map((td) => td.innerText.trim()))`);
}

export async function tablePlaceholder(app) {
  return app.driver.executeScript(
      `const p = document.querySelector('.app-content .ant-table-placeholder');
       return p ? {text: p.innerText.trim(), pictures: p.querySelectorAll('svg, img').length} : null`);
}

// Texts of the toasts on screen now.
export async function toasts(app) {
  return app.driver.executeScript(
      `return [...document.querySelectorAll('.ant-message-notice')].map((n) => n.innerText.trim())`);
}

export async function waitForToast(app, text, timeout = 10_000) {
  await app.waitFor(
      `return [...document.querySelectorAll('.ant-message-notice')].some((n) => n.innerText.trim() === arguments[0])`,
      `no toast ${text}`, timeout, text);
}

// Layout rows of the elements matching css: how many share each top edge.
export async function rowsOf(app, css) {
  return app.driver.executeScript(
      `const tops = [...document.querySelectorAll(arguments[0])].map((e) => Math.round(e.getBoundingClientRect().top));
       const counts = new Map();
       for (const t of tops) counts.set(t, (counts.get(t) || 0) + 1);
       return [...counts.values()];`,
      css);
}

// Closes whatever dialog or list a failed step left open, so that one
// failure does not make every later step click into an overlay.
export async function dismissOverlays(app) {
  for (let i = 0; i < 3; i++) {
    const open = await app.driver.executeScript(
        `return [...document.querySelectorAll('.ant-modal-wrap, .ant-select-dropdown:not(.ant-select-dropdown-hidden)')]
           .some((e) => getComputedStyle(e).display !== 'none' && e.getBoundingClientRect().width > 0)`);
    if (!open) return;
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();
    await app.driver.sleep(300);
  }
}
