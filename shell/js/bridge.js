// The page's half of the command bridge: window.__QUORVA_BRIDGE__. It holds no
// key; requests go to the key's half, in its own script world, as events on a
// detached Text node that only the two halves hold.
(function () {
  'use strict';
  const isAppPage = __QUORVA_APP_PAGE__;
  const hello = __QUORVA_HELLO__;
  const pattern = __QUORVA_PATTERN__;
  const freezePrototype = __QUORVA_FREEZE_PROTOTYPE__;
  // Only the app's own pages, and only those it served as HTML: its script or
  // stylesheet opened as a document is no page of the app's.
  if (!isAppPage(String(location.href)) || document.contentType !== 'text/html') return;

  // Taken now, before page code runs, so that the bridge keeps working
  // whatever the page later replaces.
  const apply = Reflect.apply;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const btoa = window.btoa.bind(window);
  const fromCharCode = String.fromCharCode;
  const subarray = Uint8Array.prototype.subarray;
  const stringIndexOf = String.prototype.indexOf;
  const stringSlice = String.prototype.slice;
  const indexOf = (text, part) => apply(stringIndexOf, text, [part]);
  const slice = (text, from, to) => apply(stringSlice, text, [from, to]);
  const NativeArrayBuffer = ArrayBuffer;
  const NativeUint8Array = Uint8Array;
  const NativeMap = Map;
  const NativePromise = Promise;
  const NativeCustomEvent = CustomEvent;
  const NativeMouseEvent = MouseEvent;
  const data = Object.getOwnPropertyDescriptor(CharacterData.prototype, 'data');
  const detailOf = Object.getOwnPropertyDescriptor(CustomEvent.prototype, 'detail').get;
  const addListener = EventTarget.prototype.addEventListener;
  const removeListener = EventTarget.prototype.removeEventListener;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const pending = new NativeMap();
  const pendingGet = NativeMap.prototype.get.bind(pending);
  const pendingSet = NativeMap.prototype.set.bind(pending);
  const pendingDelete = NativeMap.prototype.delete.bind(pending);
  const carrier = document.createTextNode('');
  let accepted = false;
  let nextId = 1;

  function isByteBody(value) {
    return isArray(value) || value instanceof NativeArrayBuffer || isView(value);
  }

  function toBytes(value) {
    if (value instanceof NativeArrayBuffer) return new NativeUint8Array(value);
    if (isView(value)) {
      return new NativeUint8Array(value.buffer, value.byteOffset, value.byteLength);
    }
    return NativeUint8Array.from(value);
  }

  function base64(bytes) {
    let binary = '';
    // Chunks keep fromCharCode's argument list short.
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += apply(fromCharCode, null, apply(subarray, bytes, [i, i + 0x8000]));
    }
    return btoa(binary);
  }

  function replacer(_name, value) {
    if (value instanceof NativeMap) return fromEntries(value);
    if (value instanceof NativeUint8Array) return arrayFrom(value);
    if (value instanceof NativeArrayBuffer) return arrayFrom(new NativeUint8Array(value));
    return value;
  }

  // The host writes one JSON value. A string with no escape in it is its own
  // text between the quotes: a slice shares it, where parsing would copy it.
  function answerValue(text) {
    if (text.length >= 2 && text[0] === '"' && indexOf(text, '\\') < 0) {
      return slice(text, 1, -1);
    }
    return parse(text);
  }

  // Failures arrive as the error value's JSON text; the page sees the value.
  function errorValue(text) {
    try {
      return parse(text);
    } catch (_) {
      return text;
    }
  }

  apply(addListener, carrier, [
    hello + ':accepted',
    () => {
      accepted = true;
    },
  ]);
  apply(addListener, carrier, [
    hello + ':answer',
    (event) => {
      const head = parse(apply(data.get, carrier, []));
      const call = pendingGet(head.id);
      if (!call) return;
      pendingDelete(head.id);
      const text = apply(detailOf, event, []);
      if (head.ok) {
        call.resolve(answerValue(text));
      } else {
        call.reject(errorValue(text));
      }
    },
  ]);

  function offer() {
    const offering = new NativeMouseEvent(hello, { __proto__: null, relatedTarget: carrier });
    apply(dispatch, window, [offering]);
  }
  offer();
  if (!accepted) {
    const again = () => {
      apply(removeListener, window, [hello + ':ready', again, true]);
      offer();
    };
    apply(addListener, window, [hello + ':ready', again, true]);
  }

  // Page code may run while a request is built (getters, toJSON, toString),
  // and may call invoke from there. So every dictionary here has no
  // prototype, and nothing of the page runs between writing a request's
  // header and sending it: the event is made first.
  function invoke(cmd, args = {}) {
    return new NativePromise((resolve, reject) => {
      if (!accepted) throw 'the command bridge is not available on this page';
      const head = { __proto__: null, id: nextId++, cmd: String(cmd), bytes: false };
      let body = '';
      if (isByteBody(args)) {
        body = base64(toBytes(args));
        head.bytes = true;
      } else {
        const text = stringify(args, replacer);
        if (typeof text === 'string') body = text;
      }
      pendingSet(head.id, { __proto__: null, resolve: resolve, reject: reject });
      const header = stringify(head);
      const request = new NativeCustomEvent(hello + ':request', { __proto__: null, detail: body });
      apply(data.set, carrier, [header]);
      apply(dispatch, carrier, [request]);
    });
  }

  const bridge = Object.freeze({ invoke: invoke, pattern: pattern });
  Object.defineProperty(window, '__QUORVA_BRIDGE__', {
    value: bridge,
    writable: false,
    configurable: false,
    enumerable: false,
  });
  if (freezePrototype) Object.freeze(Object.prototype);
})();
