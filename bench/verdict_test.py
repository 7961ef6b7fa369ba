#!/usr/bin/env python3
"""The benchmark's verdicts on paired rounds."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import MISSED, OK, WITHIN_NOISE, interval, judge, pairs  # noqa: E402


class Judge(unittest.TestCase):
    def test_higher_is_better(self):
        spread = [0.80, 0.88, 0.93, 0.95, 0.96, 0.98, 1.01, 1.05, 1.10, 1.21]
        for xs, want in (
                (spread, WITHIN_NOISE),                       # median 0.97: the run cannot tell
                ([x + 0.02 for x in spread], OK),             # median meets the bound
                ([0.5] * 10, MISSED),                         # a shell at half the rate
                ([0.9] * 9 + [1.2], MISSED),                  # one round of ten meets it: shown
                ([0.9] * 8 + [1.2, 1.3], WITHIN_NOISE),       # two of ten: not shown at 5 %
                ([0.5] * 4, WITHIN_NOISE),                    # four rounds can never show it
                ([0.5] * 5, MISSED)):                         # five, all of them short, can
            with self.subTest(xs=xs):
                self.assertEqual(judge(sorted(xs), 0.98, True), want)

    def test_lower_is_better_and_differences(self):
        self.assertEqual(judge([1.10] * 10, 1.02, False), MISSED)
        self.assertEqual(judge([0.95, 1.0, 1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.08, 1.2], 1.02, False),
                         WITHIN_NOISE)
        self.assertEqual(judge([1.0] * 10, 1.02, False), OK)
        # Memory: the shell's PSS minus the reference's, per round, against + 4 MiB.
        self.assertEqual(judge(pairs({0: 205, 1: 206, 2: 205}, {0: 202, 1: 202, 2: 203}, "difference"),
                               4, False), OK)
        self.assertEqual(judge(pairs(dict.fromkeys(range(6), 212), dict.fromkeys(range(6), 202), "difference"),
                               4, False), MISSED)
        self.assertIsNone(judge([], 1, True))


class Pairs(unittest.TestCase):
    def test_only_rounds_both_ran_count(self):
        # A round the reference lost (no figure, or zero) pairs with nothing.
        self.assertEqual(pairs({0: 10, 1: 20, 2: 30}, {0: 5, 2: 0, 3: 7}), [2.0])

    def test_interval_is_the_sign_tests_bounds(self):
        xs = [float(i) for i in range(1, 11)]
        self.assertEqual(interval(xs), (5.5, 2.0, 9.0))     # n = 10: 2nd and 9th
        self.assertEqual(interval(xs[:5]), (3.0, 1.0, 5.0))  # n = 5: the extremes
        self.assertEqual(interval(xs[:4]), (2.5, None, None))


if __name__ == "__main__":
    unittest.main()
