// alert and confirm ask the dialog plugin instead of showing the web view's
// dialogs. No page is granted its commands, so each call is refused: alert
// shows nothing, and the promise confirm returns rejects.
(function () {
  'use strict';
  if (window.__QUORVA_DIALOGS__) return;
  Object.defineProperty(window, '__QUORVA_DIALOGS__', { value: true });

  // As the built-in ones: no argument, or undefined, shows an empty text.
  function messageText(message) {
    return message === undefined ? '' : String(message);
  }

  function invoke(cmd, args) {
    const bridge = window.__QUORVA_BRIDGE__;
    if (!bridge) return Promise.reject('the command bridge is missing');
    return bridge.invoke(cmd, args);
  }

  window.alert = function alert(message) {
    try {
      Promise.resolve(invoke('plugin:dialog|message', { message: messageText(message) })).catch(
        () => {},
      );
    } catch (e) {
      // alert never throws at its caller.
    }
  };

  // Answers with a promise, not a boolean: a dialog of the host's could not block
  // the page. Here it rejects with the refusal.
  window.confirm = async function confirm(message) {
    return invoke('plugin:dialog|confirm', { message: messageText(message) });
  };
})();
