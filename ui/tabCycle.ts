// Tab and shift+Tab go round the window's controls, and round an open
// dialog's, with no stop in between where nothing shows the focus.
//
// Past the page's last control WebKit hands the focus to the window, which
// has no other widget to give it to: one press lands nowhere before the
// next one comes back in. Ant Design's dialog keeps its focus with a guard
// element after its last control, and the focus rests there for one press.
// So at either end the focus is moved round here instead.

const candidates = 'a[href], button, input, select, textarea, summary, [tabindex]';

function tabbable(element: HTMLElement): boolean {
  if (element.tabIndex < 0 || (element as HTMLButtonElement).disabled) return false;
  // jsdom lays nothing out and has no checkVisibility; there everything shows.
  if (typeof element.checkVisibility !== 'function') return true;
  return element.checkVisibility({ visibilityProperty: true });
}

// The open dialog that holds the focus, else the whole document.
function scopeOf(focused: Element | null): { root: ParentNode; box: Element | null } {
  const dialog = focused?.closest('[role="dialog"]') ?? null;
  return dialog ? { root: dialog, box: dialog } : { root: document.body, box: null };
}

// A dialog's own guards sit directly in its box; they are not controls. A
// dialog's controls go round that dialog, never the page's round.
function controls(root: ParentNode, box: Element | null): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(candidates)).filter(
    (element) =>
      (box ? element.parentElement !== box : !element.closest('[role="dialog"]')) &&
      tabbable(element),
  );
}

// Where a press of Tab starts when nothing has the focus: where the user last
// clicked, as WebKit counts it.
let lastPointed: Node | null = null;

function startOf(): Element | null {
  const focused = document.activeElement;
  if (focused && focused !== document.body) return focused;
  return lastPointed?.isConnected ? (lastPointed as Element) : null;
}

function onKeyDown(event: KeyboardEvent) {
  // WebKit's driver sends shift+Tab with the key unidentified; the code holds.
  const tab = event.key === 'Tab' || event.code === 'Tab';
  if (!tab || event.defaultPrevented || event.isComposing) return;
  if (event.altKey || event.ctrlKey || event.metaKey) return;
  const start = startOf();
  if (!start) return;
  const { root, box } = scopeOf(start);
  const list = controls(root, box);
  if (list.length === 0) return;
  const ahead = (element: Element) =>
    (start.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
  // Controls inside the start (a dialog's box around its content) come after it.
  const next = event.shiftKey ? list.filter((e) => !ahead(e) && e !== start) : list.filter(ahead);
  if (next.length > 0) return;
  event.preventDefault();
  (event.shiftKey ? list[list.length - 1] : list[0]).focus();
}

function onPointerDown(event: PointerEvent) {
  lastPointed = event.target as Node | null;
}

// Installs the round for the document; returns what removes it.
export function installTabCycle(): () => void {
  document.addEventListener('keydown', onKeyDown);
  document.addEventListener('pointerdown', onPointerDown, true);
  return () => {
    document.removeEventListener('keydown', onKeyDown);
    document.removeEventListener('pointerdown', onPointerDown, true);
    lastPointed = null;
  };
}
