// The bridge core: pattern, router, callback registry, invoke and event dispatch.
(function () {
  __VT_FREEZE_PROTOTYPE__
  const bridge = window.__VANTORO_BRIDGE__;
  const define = (target, name, value) => Object.defineProperty(target, name, { value });

  function deepFreeze(value) {
    if (value !== null && typeof value === 'object') {
      for (const key of Object.keys(value)) deepFreeze(value[key]);
      Object.freeze(value);
    }
    return value;
  }
  define(bridge, '__VANTORO_PATTERN__', deepFreeze(__VT_PATTERN__));

  define(bridge, 'ipc', (message) => {
    if (bridge.__VANTORO_PATTERN__.pattern === 'brownfield') {
      bridge.postMessage(message);
    } else {
      console.error('Vantoro: unknown bridge pattern, message dropped:', bridge.__VANTORO_PATTERN__.pattern);
    }
  });

  const callbacks = new Map();
  const idBuffer = new Uint32Array(1);
  function freshId() {
    let id;
    do {
      id = crypto.getRandomValues(idBuffer)[0];
    } while (callbacks.has(id));
    return id;
  }

  define(bridge, 'convertFileSrc', (path, scheme = 'asset') => scheme + '://localhost/' + encodeURIComponent(path));

  define(bridge, 'transformCallback', (callback, once = false) => {
    const id = freshId();
    callbacks.set(id, (value) => {
      if (once) callbacks.delete(id);
      return callback && callback(value);
    });
    return id;
  });
  define(bridge, 'unregisterCallback', (id) => {
    callbacks.delete(id);
  });
  define(bridge, 'runCallback', (id, value) => {
    const callback = callbacks.get(id);
    if (callback) callback(value);
    else console.warn('Vantoro: no callback with id ' + id + ', answer ignored');
  });
  // The shell's answers: [[id, value], ...]. A call with one JSON argument is run by the
  // engine without compiling a program, which is most of the cost of a short answer.
  // Every answer runs even when an earlier callback throws; the first error is rethrown.
  define(bridge, 'runCallbacks', (answers) => {
    let failed = false;
    let failure;
    for (let i = 0; i < answers.length; ++i) {
      try {
        bridge.runCallback(answers[i][0], answers[i][1]);
      } catch (e) {
        if (!failed) {
          failed = true;
          failure = e;
        }
      }
    }
    if (failed) throw failure;
  });
  define(bridge, 'callbacks', callbacks);

  // Cannot run in this shell: bridge.ipc is defined above and is not writable, so send never queues.
  const pending = [];
  let waiting = false;
  function send(message) {
    if (typeof bridge.ipc === 'function') {
      bridge.ipc(message);
      return;
    }
    pending.push(message);
    if (waiting) return;
    waiting = true;
    const timer = setInterval(() => {
      if (typeof bridge.ipc !== 'function') return;
      clearInterval(timer);
      waiting = false;
      for (const queued of pending.splice(0)) bridge.ipc(queued);
    }, 50);
  }

  define(bridge, 'invoke', (cmd, payload = {}, options) => new Promise((resolve, reject) => {
    const callback = bridge.transformCallback((value) => {
      resolve(value);
      bridge.unregisterCallback(error);
    }, true);
    const error = bridge.transformCallback((value) => {
      reject(value);
      bridge.unregisterCallback(callback);
    }, true);
    send({ cmd, callback, error, payload, options });
  }));

  define(window, '__internal_unstable_listeners_function_id__', (eventData, ids) => {
    const registry = window.__internal_unstable_listeners_object_id__;
    const listeners = registry && registry[eventData.event];
    if (!listeners) return;
    for (const id of ids) {
      const listener = listeners[id];
      if (!listener) continue;
      eventData.id = id;
      bridge.runCallback(listener.handlerId, eventData);
    }
  });
})();
