// window.ipc: the message path to the shell, used when the ipc scheme is blocked.
(function () {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const handler = handlers && handlers.ipc;
  Object.defineProperty(window, 'ipc', {
    value: Object.freeze({
      postMessage: (message) => {
        const target = handler || (window.webkit && window.webkit.messageHandlers.ipc);
        target.postMessage(message);
      },
    }),
  });
})();
