window.print = function () {
  return window.__VANTORO_BRIDGE__.invoke('plugin:webview|print');
};
