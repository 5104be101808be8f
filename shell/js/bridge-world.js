// The key's half of the command bridge. It runs in a script world of its own:
// page code shares the DOM with it but none of its objects, built-ins or
// prototypes, so nothing the page replaces ever sees the key.
//
// The page's half offers it one detached Text node, the carrier, as the
// relatedTarget of an event on the window. Requests and answers then travel as
// events on that node: a small header in its data, the text as the event's
// detail. A string crosses between worlds as it is, without a copy, and none
// of it carries the key.
(function () {
  'use strict';
  const key = __QUORVA_INVOKE_KEY__;
  const isAppPage = __QUORVA_APP_PAGE__;
  const hello = __QUORVA_HELLO__;
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.__QUORVA_HANDLER__;
  if (!handler || !isAppPage(String(location.href)) || document.contentType !== 'text/html') {
    return;
  }
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const notHere = "the command bridge answers only the application's own pages";
  // Bytes of UTF-8 a message may take; a larger one is never posted, so the
  // host neither holds nor parses it.
  const limit = __QUORVA_MESSAGE_LIMIT__;
  const tooLarge =
    'the request is larger than the command bridge takes: at most ' +
    limit / (1024 * 1024) +
    ' MiB (' +
    limit +
    ' bytes) of UTF-8';

  let carrier = null;

  function answer(id, ok, text) {
    const event = new CustomEvent(hello + ':answer', { detail: text });
    carrier.data = stringify({ id: id, ok: ok });
    carrier.dispatchEvent(event);
  }

  // Counted only as far as needed: a UTF-16 unit is 1 to 3 bytes of UTF-8,
  // and a surrogate pair 4.
  function withinLimit(text) {
    if (text.length > limit) return false;
    if (text.length * 3 <= limit) return true;
    let size = 0;
    for (let i = 0; i < text.length; ++i) {
      const c = text.charCodeAt(i);
      if (c < 0x80) {
        size += 1;
      } else if (c < 0x800) {
        size += 2;
      } else if (c >= 0xd800 && c < 0xdc00 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
        size += 4;
        ++i;
      } else {
        size += 3;
      }
      if (size > limit) return false;
    }
    return true;
  }

  function onRequest(event) {
    let head;
    try {
      head = parse(carrier.data);
    } catch (_) {
      return;
    }
    if (head === null || typeof head !== 'object' || typeof head.id !== 'number') return;
    const id = head.id;
    const body = event.detail;
    if (typeof head.cmd !== 'string' || typeof body !== 'string') {
      answer(id, false, stringify('invalid bridge request'));
      return;
    }
    const header =
      head.bytes === true ? { cmd: head.cmd, key: key, bytes: true } : { cmd: head.cmd, key: key };
    const message = stringify(header) + '\n' + body;
    if (!withinLimit(message)) {
      answer(id, false, stringify(tooLarge));
      return;
    }
    handler.postMessage(message).then(
      // Only the host's own answer settles a call as a success. It leaves
      // unanswered what comes from a page other than the application's.
      (text) =>
        typeof text === 'string' ? answer(id, true, text) : answer(id, false, stringify(notHere)),
      (error) =>
        answer(
          id,
          false,
          error && typeof error.message === 'string' ? error.message : stringify(String(error)),
        ),
    );
  }

  // The first carrier offered by the top window's own document is the one;
  // a frame cannot reach this window's events, and later offers are ignored.
  function onHello(event) {
    const node = event.relatedTarget;
    if (carrier || !(node instanceof Text) || node.parentNode !== null) return;
    event.stopImmediatePropagation();
    carrier = node;
    carrier.addEventListener(hello + ':request', onRequest);
    carrier.dispatchEvent(new Event(hello + ':accepted'));
  }

  window.addEventListener(hello, onHello, true);
  // The page's half may have run first: it offers its carrier again on this.
  window.dispatchEvent(new Event(hello + ':ready'));
})();
