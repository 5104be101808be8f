// The page side of the command bridge. The host fills in the placeholders
// before injecting it at document start, so the key lives only in this closure.
(function () {
  'use strict';
  const key = __QUORVA_INVOKE_KEY__;
  const pattern = __QUORVA_PATTERN__;
  const freezePrototype = __QUORVA_FREEZE_PROTOTYPE__;

  // Taken now, before page code runs, so a page that later replaces these
  // cannot watch the messages that carry the key.
  const channel = window.webkit && window.webkit.messageHandlers &&
      window.webkit.messageHandlers.__QUORVA_HANDLER__;
  const post = channel ? channel.postMessage.bind(channel) : null;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const isArray = Array.isArray;
  const isView = ArrayBuffer.isView;
  const fromEntries = Object.fromEntries;
  const arrayFrom = Array.from;
  const btoa = window.btoa.bind(window);
  const fromCharCode = String.fromCharCode;
  const NativeArrayBuffer = ArrayBuffer;
  const NativeUint8Array = Uint8Array;
  const NativeMap = Map;
  const NativePromise = Promise;

  function isByteBody(value) {
    return isArray(value) || value instanceof NativeArrayBuffer || isView(value);
  }

  function toBytes(value) {
    if (value instanceof NativeArrayBuffer) return new NativeUint8Array(value);
    if (isView(value)) return new NativeUint8Array(value.buffer, value.byteOffset, value.byteLength);
    return NativeUint8Array.from(value);
  }

  function base64(bytes) {
    let binary = '';
    // Chunks keep fromCharCode's argument list short.
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function replacer(_name, value) {
    if (value instanceof NativeMap) return fromEntries(value);
    if (value instanceof NativeUint8Array) return arrayFrom(value);
    if (value instanceof NativeArrayBuffer) return arrayFrom(new NativeUint8Array(value));
    return value;
  }

  // The host rejects with the error value's JSON text; the page sees the value.
  function errorValue(error) {
    const text = error && typeof error.message === 'string' ? error.message : String(error);
    try {
      return parse(text);
    } catch (_) {
      return text;
    }
  }

  function invoke(cmd, args = {}, options) {
    return new NativePromise((resolve, reject) => {
      if (!post) throw 'the command bridge is not available on this page';
      const message = {cmd: String(cmd), key: key};
      if (isByteBody(args)) {
        message.bytes = base64(toBytes(args));
      } else {
        message.args = args;
      }
      post(stringify(message, replacer))
          .then((text) => resolve(typeof text === 'string' ? parse(text) : text),
                (error) => reject(errorValue(error)));
    });
  }

  const bridge = Object.freeze({invoke: invoke, pattern: pattern});
  Object.defineProperty(window, '__QUORVA_BRIDGE__',
                        {value: bridge, writable: false, configurable: false, enumerable: false});
  if (freezePrototype) Object.freeze(Object.prototype);
})();
