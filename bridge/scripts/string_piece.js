// The code units from a up to b.
(s, a, b) => s.substring(a, b)
