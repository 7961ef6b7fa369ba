// The shell marker, and the bridge object unless the page already has one.
(function () {
  Object.defineProperty(window, '__VANTORO__', { value: true });
  if (!('__VANTORO_BRIDGE__' in window)) {
    Object.defineProperty(window, '__VANTORO_BRIDGE__', { value: { plugins: {} } });
  }
})();
