Object.defineProperty(window.__VANTORO_BRIDGE__.plugins, 'path', {
  value: Object.freeze({ sep: '/', delimiter: ':' }),
});
