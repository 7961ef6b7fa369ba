"""Whether a run shows a budget met or missed, from rounds measured in pairs.

Figures on this machine move 10-20 % from one launch to the next, for both programs alike,
so a budget of a few per cent is judged on the rounds: each round's shell figure against
the reference's figure of the same round. A row is ok when the rounds show the budget met
and MISSED when they show it missed (each the sign test, one-sided at ALPHA: the median's
interval lies wholly on one side of the bound). While they show neither the row straddles
its budget, and the run measures more rounds of that row alone, up to a cap; a row still
straddling at its cap counts as missed: the run could not show the budget met.
"""
import math
import statistics

ALPHA = 0.05
OK, MISSED, STRADDLES = "ok", "MISSED", "straddles"


def pairs(v, r, how="ratio"):
    """Sorted per-round ratios (or differences) of v against r, rounds present in both."""
    if how == "ratio":
        out = [v[i] / r[i] for i in v if r.get(i)]
    else:
        out = [v[i] - r[i] for i in v if i in r]
    return sorted(out)


def at_most_half(k, n):
    """P(X <= k) for X ~ Binomial(n, 1/2)."""
    return sum(math.comb(n, i) for i in range(k + 1)) / 2 ** n


def interval(xs):
    """The median of sorted xs and its distribution-free interval: two-sided at 1 - 2 ALPHA
    (so each side is the one-sided test's bound); None for a bound too few rounds allow."""
    if not xs:
        return None, None, None
    n, k = len(xs), 0
    while at_most_half(k, n) <= ALPHA:
        k += 1
    med = statistics.median(xs)
    return (med, xs[k - 1], xs[n - k]) if k else (med, None, None)


def judge(xs, bound, higher_is_better):
    """ok when so few pairs fall short of the bound that a shell missing it would show this
    at most ALPHA of the time; MISSED when so few meet it that a shell meeting it would;
    else STRADDLES. A pair exactly at the bound meets it."""
    if not xs:
        return None
    n = len(xs)
    short = sum(x < bound if higher_is_better else x > bound for x in xs)
    if at_most_half(short, n) <= ALPHA:
        return OK
    if at_most_half(n - short, n) <= ALPHA:
        return MISSED
    return STRADDLES


def resolve(verdict, more, rounds, cap):
    """verdict() until it no longer straddles, calling more() (one more round of the row)
    between, while rounds() < cap (and as many rounds again have been tried, so that
    launches that fail cannot keep it going). Returns (verdict, whether the cap ended it)."""
    v, tries = verdict(), 0
    while v == STRADDLES and more and rounds() < cap and tries < 2 * cap:
        more()
        tries += 1
        v = verdict()
    return (MISSED, True) if v == STRADDLES else (v, False)
