// The labels of the window and web view this page is shown in.
Object.defineProperty(window.__VANTORO_BRIDGE__, 'metadata', {
  value: Object.freeze({
    currentWindow: Object.freeze({ label: __VT_WINDOW_LABEL__ }),
    currentWebview: Object.freeze({ label: __VT_WEBVIEW_LABEL__ }),
  }),
});
