// Links meant for a new window (target "_blank") to a web, mail or phone
// address are not followed: the click is cancelled, and the shell plugin is
// asked to open the address. No page is granted that command, so the call is
// refused and nothing opens; the page stays as it was.
(function () {
  'use strict';
  if (window.__QUORVA_SHELL_LINKS__) return;
  Object.defineProperty(window, '__QUORVA_SHELL_LINKS__', { value: true });

  const schemes = ['http://', 'https://', 'mailto:', 'tel:'];

  // SVG links carry href and target as animated strings.
  function text(value) {
    if (typeof value === 'string') return value;
    return value && typeof value.baseVal === 'string' ? value.baseVal : '';
  }

  function nearestLink(node) {
    for (let el = node; el; el = el.parentNode) {
      if (el.nodeName && el.nodeName.toLowerCase() === 'a') return el;
    }
    return null;
  }

  function onClick(event) {
    // The page has handled this click itself.
    if (event.defaultPrevented) return;
    const link = nearestLink(event.target);
    if (!link) return;
    const href = text(link.href);
    if (!href || !schemes.some((s) => href.startsWith(s))) return;
    if (text(link.target) !== '_blank') return;
    const bridge = window.__QUORVA_BRIDGE__;
    if (!bridge) return;
    event.preventDefault();
    try {
      Promise.resolve(bridge.invoke('plugin:shell|open', { path: href })).catch(() => {});
    } catch (e) {
      // A refused open leaves the page as it was.
    }
  }

  function attach() {
    if (document.body) document.body.addEventListener('click', onClick);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', attach, { once: true });
  } else {
    attach();
  }
})();
