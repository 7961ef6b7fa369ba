// The length of a posted string as one C string conversion would see it: up to its first U+0000.
(s) => { const z = s.indexOf('\0'); return z < 0 ? s.length : z; }
