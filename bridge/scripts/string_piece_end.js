// Where a piece of at most n code units from a ends, before e, never inside a surrogate pair.
(s, a, n, e) => { let b = Math.min(a + n, e); if (b < e && (s.charCodeAt(b - 1) & 0xFC00) === 0xD800) b--; return b; }
