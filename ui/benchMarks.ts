/// <reference types="vite/client" />
// Start-up marks for bench/run's timeline, in a bench build of the page only
// (`vite build --mode bench`); the release bundle carries none of it. Each mark
// is one console line, "quorva-mark NAME MS", MS the wall clock in
// milliseconds, as the host's own marks are written: a bench build of the host
// copies the console to its standard output, Chromium to its log.

function startMarks() {
  const seen = new Set<string>();
  const mark = (name: string, at = performance.timeOrigin + performance.now()) => {
    if (seen.has(name)) return;
    seen.add(name);
    console.info(`quorva-mark ${name} ${at.toFixed(3)}`);
  };
  // The frame that shows a change: a task after the next animation frame's
  // callbacks runs once that frame has been drawn.
  const afterFrame = (name: string, then = () => {}) =>
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        mark(name);
        then();
      };
      channel.port2.postMessage(null);
    });
  // The style elements in the document (Ant Design generates them at run
  // time), and the bytes of CSS in them.
  const countStyles = () => {
    const styles = Array.from(document.querySelectorAll('style'));
    const bytes = styles.reduce((sum, style) => sum + (style.textContent ?? '').length, 0);
    console.info(`quorva-styles ${styles.length} ${bytes}`);
  };

  mark('script');
  const navigation = performance.getEntriesByType('navigation')[0] as
    PerformanceNavigationTiming | undefined;
  if (navigation?.responseEnd)
    mark('page-received', performance.timeOrigin + navigation.responseEnd);
  const script = performance
    .getEntriesByType('resource')
    .find((entry) => entry.name.endsWith('.js')) as PerformanceResourceTiming | undefined;
  if (script?.responseEnd) mark('script-received', performance.timeOrigin + script.responseEnd);
  try {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries())
        mark(entry.name, performance.timeOrigin + entry.startTime);
    }).observe({ type: 'paint', buffered: true });
  } catch {
    // no paint timing in this engine: the frame marks below still come
  }

  const root = document.getElementById('root');
  if (!root) return;
  new MutationObserver((_, observer) => {
    if (!seen.has('commit') && root.firstChild) {
      mark('commit');
      afterFrame('commit-frame', countStyles);
    }
    if (root.textContent?.includes('Hello,')) {
      mark('greeting-commit');
      afterFrame('greeting-frame');
      observer.disconnect();
    }
  }).observe(root, { childList: true, subtree: true, characterData: true });
}

if (import.meta.env.MODE === 'bench') startMarks();
