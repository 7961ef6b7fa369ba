function (payload) {
  const replacer = (key, value) => {
    // Most values are primitives; only objects can need converting.
    if (value === null || typeof value !== 'object') return value;
    if (value instanceof Map) return Object.fromEntries(value.entries());
    if (value instanceof Uint8Array) return Array.from(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (typeof value.__toIpc === 'function') {
      return value.__toIpc();
    }
    return value;
  };
  if (payload instanceof ArrayBuffer || ArrayBuffer.isView(payload)) {
    return { contentType: 'application/octet-stream', data: payload, replacer };
  }
  if (Array.isArray(payload)) {
    // fetch would send an array as the text "1,2,3"; send its values as bytes instead.
    return { contentType: 'application/octet-stream', data: Uint8Array.from(payload), replacer };
  }
  return { contentType: 'application/json', data: JSON.stringify(payload, replacer), replacer };
}
