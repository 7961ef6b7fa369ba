// bridge.postMessage: sends one request by the ipc scheme, or by window.ipc once the
// scheme has failed at the network level in this document.
(function () {
  const encodePayload = __VT_PAYLOAD_ENCODER__;
  const osName = __VT_OS_NAME__;
  const channelFetchCommand = __VT_CHANNEL_FETCH_COMMAND__;
  const invokeKey = __VT_INVOKE_KEY__;
  const bridge = window.__VANTORO_BRIDGE__;
  const schemeUsable = osName === 'linux' || osName === 'macos';
  let schemeFailed = false;

  function sendByMessage(message) {
    const { cmd, callback, error, payload, options } = message;
    const { replacer } = encodePayload(undefined);
    const text = JSON.stringify(
      {
        cmd,
        callback,
        error,
        options: Object.assign({}, options, { customProtocolIpcBlocked: schemeFailed }),
        payload,
        invokeKey,
      },
      replacer,
    );
    window.ipc.postMessage(text);
  }

  function answer(response, callback, error) {
    const target = response.headers.get('Vantoro-Response') === 'ok' ? callback : error;
    const type = (response.headers.get('Content-Type') || '').split(',')[0];
    let body;
    if (type === 'application/json') body = response.json();
    else if (type === 'text/plain') body = response.text();
    else body = response.arrayBuffer();
    return body.then(
      (value) => bridge.runCallback(target, value),
      (reason) => bridge.runCallback(error, String(reason)),
    );
  }

  function sendByScheme(message) {
    const { cmd, callback, error, payload, options } = message;
    const { contentType, data } = encodePayload(payload);
    // A plain record: fetch copies a Headers object through its iterator, which costs
    // more than the rest of the call. Names are lower case so that ours replace the
    // caller's whatever their case, as Headers.set would.
    const headers = Object.create(null);
    if (options && options.headers) {
      new Headers(options.headers).forEach((value, name) => {
        headers[name] = value;
      });
    }
    headers['content-type'] = contentType;
    headers['vantoro-callback'] = String(callback);
    headers['vantoro-error'] = String(error);
    headers['vantoro-invoke-key'] = invokeKey;
    fetch(bridge.convertFileSrc(cmd, 'ipc'), { method: 'POST', body: data, headers }).then(
      (response) => answer(response, callback, error),
      (reason) => {
        console.warn('Vantoro: the ipc scheme request failed, using the message path from now on:', reason);
        schemeFailed = true;
        bridge.postMessage(message);
      },
    );
  }

  Object.defineProperty(bridge, 'postMessage', {
    value: (message) => {
      if (!schemeFailed && (schemeUsable || message.cmd === channelFetchCommand)) sendByScheme(message);
      else sendByMessage(message);
    },
  });
})();
