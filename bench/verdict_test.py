#!/usr/bin/env python3
"""The benchmark's verdicts on paired rounds."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from verdict import MISSED, OK, STRADDLES, interval, judge, pairs, resolve  # noqa: E402


class Judge(unittest.TestCase):
    def test_higher_is_better(self):
        spread = [0.80, 0.88, 0.93, 0.95, 0.96, 0.98, 1.01, 1.05, 1.10, 1.21]
        for xs, want in (
                (spread, STRADDLES),                          # median 0.97: the run cannot tell
                ([x + 0.02 for x in spread], STRADDLES),      # a median that meets it is not enough
                ([1.0] * 9 + [0.9], OK),                      # nine of ten meet it: shown
                ([1.0] * 8 + [0.9, 0.9], STRADDLES),          # eight of ten: not shown at 5 %
                ([0.98] * 5, OK),                             # exactly at the bound meets it
                ([0.5] * 10, MISSED),                         # a shell at half the rate
                ([0.9] * 9 + [1.2], MISSED),                  # one round of ten meets it: shown
                ([0.9] * 8 + [1.2, 1.3], STRADDLES),          # two of ten: not shown at 5 %
                ([0.5] * 4, STRADDLES),                       # four rounds can never show it
                ([0.5] * 5, MISSED)):                         # five, all of them short, can
            with self.subTest(xs=xs):
                self.assertEqual(judge(sorted(xs), 0.98, True), want)

    def test_lower_is_better_and_differences(self):
        self.assertEqual(judge([1.10] * 10, 1.02, False), MISSED)
        self.assertEqual(judge([0.95, 1.0, 1.01, 1.02, 1.03, 1.04, 1.05, 1.06, 1.08, 1.2], 1.02, False),
                         STRADDLES)
        self.assertEqual(judge([1.0] * 10, 1.02, False), OK)
        # Memory: the shell's PSS minus the reference's, per round, against + 4 MiB.
        self.assertEqual(judge(pairs(dict.fromkeys(range(5), 205), dict.fromkeys(range(5), 202), "difference"),
                               4, False), OK)
        self.assertEqual(judge(pairs(dict.fromkeys(range(6), 212), dict.fromkeys(range(6), 202), "difference"),
                               4, False), MISSED)
        self.assertIsNone(judge([], 1, True))


class Resolve(unittest.TestCase):
    def run_rows(self, first, then, cap):
        """Resolves a lower-is-better row at 1.02 whose further rounds come from `then`."""
        xs, source = list(first), iter(then)
        verdict, capped = resolve(lambda: judge(sorted(xs), 1.02, False), lambda: xs.append(next(source)),
                                  lambda: len(xs), cap)
        return verdict, capped, len(xs)

    def test_more_rounds_until_one_side(self):
        # A shell 3 % slow straddles at five rounds; rounds of 1.03 with a spread of +-2 % settle it.
        spread = [1.01, 1.05, 1.03, 1.02, 1.04, 1.00, 1.06]
        self.assertEqual(self.run_rows([1.0, 1.06, 1.03, 1.01, 1.05], spread * 20, 200)[:2], (MISSED, False))
        self.assertEqual(self.run_rows([1.0, 0.97, 1.03, 1.01, 0.99], [0.99, 1.0, 1.01] * 20, 200)[:2],
                         (OK, False))

    def test_resolved_rows_take_no_more_rounds(self):
        self.assertEqual(self.run_rows([1.0] * 10, [], 200), (OK, False, 10))

    def test_a_row_at_its_cap_is_missed(self):
        self.assertEqual(self.run_rows([1.0, 1.04] * 3, [1.0, 1.04] * 100, 40), (MISSED, True, 40))

    def test_failed_rounds_cannot_keep_it_going(self):
        xs, calls = [1.0, 1.04] * 3, []
        verdict = resolve(lambda: judge(sorted(xs), 1.02, False), lambda: calls.append(1), lambda: len(xs), 20)
        self.assertEqual((verdict, len(calls)), ((MISSED, True), 40))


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
