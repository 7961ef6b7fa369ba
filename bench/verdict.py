"""Whether a run shows a budget missed, from rounds measured in pairs.

Figures on this machine move 10-20 % from one launch to the next, for both programs alike,
so a budget of a few per cent is judged on the rounds: each round's shell figure against
the reference's figure of the same round. A budget is missed only when the run shows it
(the sign test on those pairs, one-sided at ALPHA); a median pair beyond the budget that
the run cannot tell from its own spread is "within noise", shown as such.
"""
import math
import statistics

ALPHA = 0.05
OK, MISSED, WITHIN_NOISE = "ok", "MISSED", "within noise"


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
    """ok when the median pair meets the bound; MISSED when so few pairs meet it that a
    shell meeting it would show this at most ALPHA of the time; else within noise."""
    if not xs:
        return None
    meets = [x >= bound if higher_is_better else x <= bound for x in xs]
    med = statistics.median(xs)
    if (med >= bound) if higher_is_better else (med <= bound):
        return OK
    return MISSED if at_most_half(sum(meets), len(xs)) <= ALPHA else WITHIN_NOISE
