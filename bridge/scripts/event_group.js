Object.defineProperty(window, '__VANTORO_EVENTS__', {
  value: Object.freeze({
    unregisterListener: (event, id) => {
      const registry = window.__internal_unstable_listeners_object_id__;
      const listener = registry && registry[event] && registry[event][id];
      if (listener) window.__VANTORO_BRIDGE__.unregisterCallback(listener.handlerId);
    },
  }),
});
