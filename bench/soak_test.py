#!/usr/bin/env python3
"""The soak's memory floors and slopes."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from soak import fit, floors, slope_verdict  # noqa: E402


def sawtooth(minutes, floor_per_hour, depth=100.0, period=4.0, every=5):
    """A web process's PSS: climbing `depth` MiB over each period, dropping back to a floor
    that rises by floor_per_hour; sampled every `every` seconds."""
    out = []
    for i in range(int(minutes * 60 / every) + 1):
        s = i * every
        phase = (s / 60 % period) / period
        out.append((s, {"web": 200 + floor_per_hour * s / 3600 + depth * phase}))
    return out


class Floors(unittest.TestCase):
    def test_the_floor_slope_is_found_under_the_sawtooth(self):
        for per_hour, want in ((0.0, "ok"), (60.0, "MISSED")):
            with self.subTest(per_hour=per_hour):
                slope, lo, hi = fit(floors(sawtooth(40, per_hour), "web", 5))
                self.assertAlmostEqual(slope, per_hour, delta=1.0)
                self.assertEqual(slope_verdict(lo, hi, 1.0), want)

    def test_raw_samples_would_mislead(self):
        # The same flat floors, read one sample a minute: the sawtooth's phase makes a slope.
        minutes = [(s / 60, k["web"]) for s, k in sawtooth(30, 0.0) if s % 60 == 0 and s >= 300]
        self.assertGreater(abs(fit(minutes)[0]), 5)

    def test_blocks_lie_after_the_settle_and_whole(self):
        got = floors(sawtooth(17, 0.0), "web", 5)
        self.assertEqual(len(got), 2)  # minutes 5-10 and 10-15; 15-17 is not a whole block
        self.assertTrue(all(5 < m <= 15 for m, _ in got))

    def test_too_few_floors_decide_nothing(self):
        self.assertEqual(slope_verdict(*fit(floors(sawtooth(12, 0.0), "web", 5))[1:], 1.0), "undecided")
        self.assertEqual(slope_verdict(None, None, 1.0), "undecided")


if __name__ == "__main__":
    unittest.main()
