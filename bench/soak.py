"""The soak: the heavy page for an hour-long stretch in the shell and in the bare program, side
by side, each program's tree pinned to a core of its own where there are enough.

Each process's PSS is sampled every few seconds. A web process's memory is a sawtooth of
garbage collections (about 100 MiB deep, minutes long), so one sample says nothing at
1 MiB/h: the figures are the floors, the lowest sample of each block of minutes, which holds
the memory just after a collection. Slopes are fitted on those floors after the settle, and
given with their 90 % interval; a budget is ok or MISSED only when the interval shows it.
The page reports each minute's frame rate and keeps nothing from one minute to the next.
"""
import os
import statistics
import sys
import time

MiB = 1024 * 1024
SETTLE = 5  # minutes: memory and frame rate are judged after these
# Two-sided 90 % quantiles of Student's t by degrees of freedom (1.645 beyond).
T90 = {1: 6.314, 2: 2.920, 3: 2.353, 4: 2.132, 5: 2.015, 6: 1.943, 7: 1.895, 8: 1.860, 9: 1.833, 10: 1.812,
       12: 1.782, 15: 1.753, 20: 1.725, 30: 1.697}


def t90(df):
    return next((T90[k] for k in sorted(T90) if k >= df), 1.645)


def smaps_rollup(pid):
    """{field: bytes} of the Pss lines of one process, {} once it is gone."""
    out = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss"):
                    name, value = line.split(":", 1)
                    out[name] = int(value.split()[0]) * 1024
    except OSError:
        pass
    return out


def sample(pid, tree, kind_of):
    """{kind: MiB} for one program's tree; the web process's anonymous and shared parts too."""
    kinds = {}
    for p in tree(pid):
        kind = kind_of(p, pid)
        pss = smaps_rollup(p)
        kinds[kind] = kinds.get(kind, 0) + pss.get("Pss", 0) / MiB
        if kind == "web":
            for part, field in (("web anon", "Pss_Anon"), ("web shmem", "Pss_Shmem"), ("web file", "Pss_File")):
                kinds[part] = kinds.get(part, 0) + pss.get(field, 0) / MiB
            kinds["web collector"] = kinds.get("web collector", 0) + has_collector_thread(p)
    return kinds


def has_collector_thread(pid):
    """Whether the engine's concurrent garbage collector has a thread in the process now. A
    web process without one collects on the page's thread, rarely, and its memory climbs far
    above the floor between collections: a state either program can land in at start."""
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/comm") as f:
                    # The name keeps its last 15 characters: "ollector Thread".
                    if "ollector Thread" in f.read():
                        return 1
            except OSError:
                pass
    except OSError:
        pass
    return 0


def fit(points):
    """Least-squares slope of (minute, value) points per hour, with its 90 % interval."""
    n = len(points)
    if n < 2:
        return None, None, None
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    mx, my = statistics.fmean(xs), statistics.fmean(ys)
    sxx = sum((x - mx) ** 2 for x in xs)
    if not sxx:
        return None, None, None
    b = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    if n < 3:
        return 60 * b, None, None
    resid = sum((y - my - b * (x - mx)) ** 2 for x, y in zip(xs, ys))
    half = t90(n - 2) * (resid / (n - 2) / sxx) ** 0.5
    return 60 * b, 60 * (b - half), 60 * (b + half)


def floors(samples, kind, block, start=SETTLE):
    """(minute, MiB) of the lowest sample of each whole block of minutes after start."""
    out, t = [], start
    end = max((s for s, _ in samples), default=0) / 60
    while t + block <= end + 1e-9:
        inside = [(s / 60, k.get(kind, 0)) for s, k in samples if t * 60 < s <= (t + block) * 60]
        if inside:
            out.append(min(inside, key=lambda p: p[1]))
        t += block
    return out


def minute_floor(samples, kind, m):
    """The lowest and highest sample of minute m (the minute ending at m)."""
    inside = [k.get(kind, 0) for s, k in samples if (m - 1) * 60 < s <= m * 60]
    return (min(inside), max(inside)) if inside else (None, None)


def run(bench, programs, args, procs_of):
    """The soak itself: {name: [(second, {kind: MiB})]}, {name: {minute: (fps, tick)}},
    {name: idle UI CPU ms/s after the page stops}, and how the cores were shared. procs_of:
    the runner's process_tree, process_kind, process_cpu_ns and stop."""
    tree, kind_of, cpu_ns, stop = procs_of
    cpus = sorted(os.sched_getaffinity(0))
    pin = len(cpus) >= len(programs) and not args.soak_shared
    procs = {}
    for i, prog in enumerate(programs):
        # A child keeps the affinity of the thread that started it: each program's whole tree
        # (UI, web and network processes) runs on its own core.
        if pin:
            os.sched_setaffinity(0, {cpus[i]})
        try:
            run_id, proc, _, log = bench.launch(prog, "heavy", seconds=args.soak * 60, every=60,
                                                rows=args.heavy_rows)
        finally:
            os.sched_setaffinity(0, cpus)
        procs[prog.name] = (run_id, proc, log)
    placement = (", ".join("%s on core %d" % (p.name, cpus[i]) for i, p in enumerate(programs)) +
                 "; the X server and this script on cores %s" % ",".join(map(str, cpus))) if pin else \
        "all on cores %s" % ",".join(map(str, cpus))
    samples = {name: [] for name in procs}
    idle = {}
    try:
        t0 = time.monotonic()
        n = 0
        while time.monotonic() - t0 < args.soak * 60 + 1:
            time.sleep(max(0, t0 + n * args.soak_every - time.monotonic()))
            at = time.monotonic() - t0
            for name, (_, proc, _) in procs.items():
                samples[name].append((at, sample(proc.pid, tree, kind_of)))
            if n % max(1, round(60 / args.soak_every)) == 0:
                print("soak %.0f s: %s" % (at, ", ".join(
                    "%s UI %.1f / web %.1f MiB" % (name, v[-1][1].get("ui", 0), v[-1][1].get("web", 0))
                    for name, v in samples.items())), file=sys.stderr, flush=True)
            n += 1
        for name, (run_id, proc, log) in procs.items():
            if not bench.runs.wait(run_id, lambda e: "done" in e or "failed" in e, 180):
                bench.fail("soak: the heavy page did not finish", run_id, log)
        time.sleep(5)
        # Threads come and go after a long run: the process's whole CPU time counts.
        c0, w0 = {n: cpu_ns(p.pid) for n, (_, p, _) in procs.items()}, time.monotonic()
        time.sleep(args.idle_seconds)
        w1 = time.monotonic()
        idle = {n: (cpu_ns(p.pid) - c0[n]) / 1e6 / (w1 - w0) for n, (_, p, _) in procs.items()}
    finally:
        for _, proc, _ in procs.values():
            stop(proc)
    pages = {}
    for name, (run_id, _, _) in procs.items():
        results = bench.runs.events.get(run_id, {}).get("results", {})
        pages[name] = {int(k.rsplit("_", 1)[1]): (float(v), float(results.get("soak_tick_" + k.rsplit("_", 1)[1], 0)))
                       for k, v in results.items() if k.startswith("soak_fps_")}
    return samples, pages, idle, placement


def slope_verdict(lo, hi, bound):
    if lo is None:
        return "undecided"
    return "ok" if hi <= bound else "MISSED" if lo > bound else "undecided"


def report(samples, pages, idle, args, names):
    """Prints the soak's table and figures; True when every budget of the first program is
    shown held."""
    block = args.soak_floor_minutes
    print("Every fifth minute: that minute's lowest UI and web PSS and its highest web PSS, and its frame rate.\n")
    print("| minute | " + " | ".join("%s UI / web floor, web peak (MiB) | fps" % n for n in names) + " |")
    print("|---|" + "---|---|" * len(names))
    for m in sorted(set([1] + list(range(5, args.soak + 1, 5)))):
        cells = []
        for n in names:
            ui, _ = minute_floor(samples[n], "ui", m)
            web, peak = minute_floor(samples[n], "web", m)
            fps = pages[n].get(m - 1)  # the page's interval k ends at minute k + 1
            cells.append("%.1f / %.1f, %.1f" % (ui, web, peak) if ui is not None else "—")
            cells.append("%.1f" % fps[0] if fps else "—")
        print("| %d | %s |" % (m, " | ".join(cells)))

    print("\n| figure | " + " | ".join(names) + " | budget (%s) | |\n|---|" % names[0] + "---|" * len(names) + "---|---|")
    checks = []

    def row(figure, values, budget="—", verdict=None):
        if verdict is not None:
            checks.append(verdict == "ok")
        print("| %s | %s | %s | %s |" % (figure, " | ".join(values), budget, verdict or ""))

    def interval(s, lo, hi, fmt="%+.1f"):
        if s is None:
            return "—"
        return (fmt + " (" + fmt + " to " + fmt + ")") % (s, lo, hi) if lo is not None else fmt % s

    for kind, label in (("ui", "UI process"), ("web", "web process")):
        fits = [fit(floors(samples[n], kind, block)) for n in names]
        row("%s floor slope after minute %d, %d-minute floors (MiB/h)" % (label, SETTLE, block),
            [interval(*f) for f in fits], "≤ 1 MiB/h", slope_verdict(fits[0][1], fits[0][2], 1.0))
    for kind, label in (("ui", "UI process"), ("web", "web process"), ("web anon", "web process, anonymous"),
                        ("web shmem", "web process, shared memory")):
        means = []
        for n in names:
            fl = [v for _, v in floors(samples[n], kind, block)]
            means.append("%.1f (%.1f–%.1f)" % (statistics.median(fl), min(fl), max(fl)) if fl else "—")
        row("%s floors after minute %d (MiB)" % (label, SETTLE), means)
    shares = []
    for n in names:
        after = [k.get("web collector", 0) for s, k in samples[n] if s > SETTLE * 60]
        shares.append("%.2f" % statistics.fmean(after) if after else "—")
    row("web process's collector thread present after minute %d (share of samples)" % SETTLE, shares)
    peaks = []
    for n in names:
        after = [k.get("web", 0) for s, k in samples[n] if s > SETTLE * 60]
        peaks.append("%.1f" % max(after) if after else "—")
    row("web process peak after minute %d (MiB)" % SETTLE, peaks)

    firsts, ratios = [], []
    for n in names:
        fps = [pages[n][k][0] for k in sorted(pages[n])]
        first = statistics.fmean(fps[:SETTLE]) if fps else 0
        last = statistics.fmean(fps[-SETTLE:]) if fps else 0
        firsts.append(first)
        ratios.append(last / first if first else 0)
    row("frame rate, first five minutes (fps)", ["%.1f" % x for x in firsts])
    row("frame rate, last five minutes against the first five", ["%.3f" % x for x in ratios], "within 5 %",
        "ok" if firsts[0] and abs(ratios[0] - 1) <= 0.05 else "MISSED")
    fits = [fit([(k, pages[n][k][0]) for k in sorted(pages[n]) if k >= SETTLE]) for n in names]
    row("frame rate slope after minute %d (fps/h)" % SETTLE, [interval(*f, fmt="%+.2f") for f in fits])
    # Each minute's frame rate against the same minute's of each other program.
    for other in names[1:]:
        per = [pages[names[0]][k][0] / pages[other][k][0] for k in pages[names[0]]
               if pages[other].get(k) and pages[other][k][0]]
        row("%s's frame rate against %s's, median of the minutes" % (names[0], other),
            ["%.3f (%.3f–%.3f)" % (statistics.median(per), min(per), max(per)) if per else "—"] + [""] * (len(names) - 1))
    row("idle CPU of the UI process after the soak (ms/s)", ["%.2f" % idle.get(n, -1) for n in names], "≤ 1 ms/s",
        "ok" if 0 <= idle.get(names[0], -1) <= 1 else "MISSED")
    return all(checks)
