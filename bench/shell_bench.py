#!/usr/bin/env python3
"""Measures the shell against the bare reference program in the same run.

Both programs are started from outside, interleaved (A B A B ...), against pages served
by a loopback HTTP server started here; a page reports its load and its results by
requests to that server. Prints one markdown table and exits 1 when the rounds show a
figure missing its budget (verdict.py; or, with --smoke, when a benchmark did not run).
Run it through scripts/bench.
"""
import argparse
import http.server
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

import soak
from verdict import ALPHA, MISSED, OK, STRADDLES, interval, judge, pairs, resolve

HERE = os.path.dirname(os.path.abspath(__file__))
MiB = 1024 * 1024

# The bare program's configurations, as (environment, arguments), all measured in the same
# run: "default" sets nothing, as a user's bare program runs; "compositing off" is the
# engine's non-composited mode by its public switch (WEBKIT_DISABLE_COMPOSITING_MODE=1
# selects the same mode and measured the same); "shared memory" is the engine's other
# non-composited path on X11. The shell runs as a user runs it, with nothing set, and is
# judged against the best of them; "shell's choice" (added at run time unless one of these
# already is it) is the bare program configured as the shell configures itself.
BARE = {
    "default": ({}, []),
    "compositing off": ({"GSK_RENDERER": "cairo"}, ["--no-compositing"]),
    "shared memory": ({"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}, []),
}
# Variables that change how either program renders; stripped from the caller's environment.
RENDER_VARIABLES = ("GSK_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE",
                    "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_FORCE_DMABUF_RENDERER", "LIBGL_ALWAYS_SOFTWARE",
                    "GALLIUM_DRIVER", "GDK_DEBUG", "GSK_DEBUG")


# --- loopback server ---------------------------------------------------------------

class Runs:
    """What pages reported, by run id."""

    def __init__(self):
        self.cond = threading.Condition()
        self.events = {}

    def record(self, run, kind, name=None, value=None):
        with self.cond:
            ev = self.events.setdefault(run, {"results": {}})
            if kind == "result":
                ev["results"][name] = value
            else:
                ev.setdefault(kind, time.monotonic())
                if value is not None:
                    ev[kind + "_why"] = value
            self.cond.notify_all()

    def wait(self, run, pred, timeout):
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                ev = self.events.get(run, {"results": {}})
                if pred(ev):
                    return ev
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)


class Turns:
    """The order of one round's loads when its programs run side by side: load k of each in
    the round's order, then load k + 1 of each, so that every program's loads meet the
    machine as it is at that second. A page reports each load finished (/turn, /done) and
    waits at /turn for its next one's turn."""

    def __init__(self):
        self.cond = threading.Condition()
        self.order, self.finished = [], set()

    def begin(self, runs):
        with self.cond:
            self.order, self.finished = list(runs), set()

    def finish(self, run, load):
        with self.cond:
            self.finished.add((run, load))
            self.cond.notify_all()

    def wait_turn(self, run, load, timeout):
        """Until the load before this one has finished (or timeout: a program that failed
        must not hold up the rest); True when it has."""
        with self.cond:
            if run not in self.order:
                return False
            p = self.order.index(run)
            before = (self.order[p - 1], load) if p else (self.order[-1], load - 1)
            return self.cond.wait_for(lambda: before in self.finished or before[1] < 0, timeout)


VENDOR = os.path.join(HERE, "vendor")
ROOT = os.path.dirname(HERE)
# The shell's page scripts the throughput page runs over the reference's same-work echo.
# The shell without --slow-shell-ms, measured beside the slowed one as one more reference.
AS_IT_IS = "the shell as it is"
# How long a load waits for its turn before it goes ahead regardless (seconds).
TURN_TIMEOUT = 30
BRIDGE_SCRIPTS = {"bridge/%s.js" % n: "bridge/scripts/%s.js" % n for n in ("core", "transport", "payload_encoder")}


def make_server(runs, turns):
    pages = {name: open(os.path.join(HERE, "pages", name + ".html"), "rb").read()
             for name in ("start", "busy", "throughput", "heavy", "modules")}

    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            url = urllib.parse.urlsplit(self.path)
            q = dict(urllib.parse.parse_qsl(url.query))
            name = url.path.strip("/")
            headers = {"Cache-Control": "no-store"}
            if name in pages:
                body, ctype = pages[name], "text/html; charset=utf-8"
                # The shell's message path is what remains when the page's policy blocks the scheme.
                if name == "throughput" and q.get("path") == "message":
                    headers["Content-Security-Policy"] = "connect-src 'self'"
            elif name in BRIDGE_SCRIPTS:
                body, ctype = open(os.path.join(ROOT, BRIDGE_SCRIPTS[name]), "rb").read(), "text/javascript"
            elif name.startswith("vendor/") and ".." not in name and name.endswith((".js", ".mjs")):
                try:
                    body, ctype = open(os.path.join(VENDOR, name[len("vendor/"):]), "rb").read(), "text/javascript"
                except OSError:
                    self.send_error(404)
                    return
            elif name in ("loaded", "frame", "done", "failed", "result"):
                runs.record(q.get("run", ""), name, q.get("name"), q.get("value", q.get("why")))
                if name == "done":
                    turns.finish(q.get("run", ""), int(q.get("load", 0)))
                body, ctype = b"", "text/plain"
            elif name == "turn":
                run, load = q.get("run", ""), int(q.get("load", 0))
                turns.finish(run, load)
                turns.wait_turn(run, load + 1, TURN_TIMEOUT)
                body, ctype = b"", "text/plain"
            else:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body)))
            for k, v in headers.items():
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(body)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# --- processes -----------------------------------------------------------------------

def children_map():
    kids = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        kids.setdefault(ppid, []).append(int(entry))
    return kids


def process_tree(pid):
    kids, out, todo = children_map(), [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def pss_bytes(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1]) * 1024
                        break
        except OSError:
            pass
    return total


def cpu_ns(pid):
    """CPU time of every live thread of one process, in nanoseconds."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        pass
    return total


def process_cpu_ns(pid):
    """CPU time of one process including its exited threads (utime + stime), in nanoseconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1e9 / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0


class Program:
    """One program in one configuration. Each keeps its own home across its launches
    unless a launch is given a fresh one."""

    def __init__(self, name, binary, profile, env=None, args=()):
        self.name, self.binary, self.profile = name, binary, profile
        self.env, self.args = dict(env or {}), list(args)
        self.home = os.path.join(profile, name.replace(" ", "_").replace("'", ""))

    def start(self, url, log, home=None):
        home = home or self.home
        # As a user's program runs: no rendering variable unless the configuration sets one.
        env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES}
        env.update({"HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CACHE_HOME": home + "/cache",
                    "XDG_CONFIG_HOME": home + "/config"})
        env.update(self.env)
        return subprocess.Popen([self.binary, "--timing"] + self.args + [url], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)


def stop(proc):
    """Ends the program and every process it started, by their ids."""
    tree = process_tree(proc.pid)
    try:
        proc.send_signal(signal.SIGTERM)
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline:
        alive = [p for p in tree[1:] if os.path.exists(f"/proc/{p}")]
        if not alive:
            return
        time.sleep(0.05)
    for p in alive:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass


# --- one run of each kind --------------------------------------------------------------

class Bench:
    def __init__(self, args, programs):
        self.args, self.programs = args, programs
        self.runs, self.turns = Runs(), Turns()
        self.server = make_server(self.runs, self.turns)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.counter = 0
        self.failures = []
        self.view_sizes = {}  # program name: the web view sizes its start page saw
        # Inside the run's profile, which goes at the end: failures keep their logs' tails.
        self.logdir = tempfile.mkdtemp(prefix="log-", dir=args.profile)

    def run_id(self, prog):
        self.counter += 1
        return "%s-%d" % (prog.home.rsplit("/", 1)[1], self.counter)

    def launch(self, prog, page, home=None, run=None, **query):
        run = run or self.run_id(prog)
        query = dict(query, run=run, prog=prog.name.split(",")[0])
        url = "%s/%s?%s" % (self.origin, page, urllib.parse.urlencode(query))
        log_path = os.path.join(self.logdir, run + ".log")
        log = open(log_path, "wb")
        t0 = time.monotonic()
        proc = prog.start(url, log, home)
        log.close()
        return run, proc, t0, log_path

    def fail(self, what, run, log_path):
        tail = open(log_path, errors="replace").read()[-600:]
        self.failures.append("%s (%s): %s" % (what, run, tail.strip()))

    def cold_start(self, prog):
        """Start from an empty home to the start page's load."""
        home = tempfile.mkdtemp(prefix="cold-", dir=self.args.profile)
        run, proc, t0, log = self.launch(prog, "start", home)
        try:
            ev = self.runs.wait(run, lambda e: "loaded" in e, self.args.load_timeout)
        finally:
            stop(proc)
            shutil.rmtree(home, ignore_errors=True)
        if not ev:
            self.fail("no load report", run, log)
            return {}
        return {"cold_ms": (ev["loaded"] - t0) * 1000}

    def warm_start(self, prog, idle):
        """Start on the program's own home to the load, memory after the settle, start-up
        work, optionally idle CPU."""
        a = self.args
        run, proc, t0, log = self.launch(prog, "start")
        out = {}
        try:
            ev = self.runs.wait(run, lambda e: "loaded" in e, a.load_timeout)
            if not ev:
                self.fail("no load report", run, log)
                return out
            out["warm_ms"] = (ev["loaded"] - t0) * 1000
            self.view_sizes.setdefault(prog.name, set()).add(ev.get("loaded_why"))
            time.sleep(a.settle)
            out["pss_mib"] = pss_bytes(process_tree(proc.pid)) / MiB
            out["ui_pss_mib"] = pss_bytes([proc.pid]) / MiB
            if idle:
                c0, w0 = cpu_ns(proc.pid), time.monotonic()
                time.sleep(a.idle_seconds)
                c1, w1 = cpu_ns(proc.pid), time.monotonic()
                out["idle_ms_per_s"] = (c1 - c0) / 1e6 / (w1 - w0)
        finally:
            stop(proc)
        for line in open(log, errors="replace"):
            if "-timing:" in line:
                fields = dict(f.split("=") for f in line.split(":", 1)[1].split())
                out["startup_ms"] = int(fields["startup_us"]) / 1000
                if "context_wait_us" in fields:
                    out["context_extra_ms"] = (int(fields["context_wait_us"]) - int(fields["context_build_us"])) / 1000
        return out

    def page_run(self, prog, page, timeout, **query):
        run, proc, _, log = self.launch(prog, page, **query)
        try:
            ev = self.runs.wait(run, lambda e: "done" in e or "failed" in e, timeout)
        finally:
            stop(proc)
        if not ev or "failed" in ev:
            self.fail("%s page: %s" % (page, ev.get("failed_why") if ev else "no result in time"), run, log)
            return {}
        return {k: float(v) for k, v in ev["results"].items()}


    def loads_side_by_side(self, progs, page, loads, timeout, **query):
        """One round of a page's load: the programs launched one after another, each once its
        predecessor's first load is in, then their further loads alternating (Turns). Each
        program's figures: the launch's first load as NAME_first, the median of its further
        loads as NAME."""
        ids = [self.run_id(p) for p in progs]
        self.turns.begin(ids)
        started = []
        try:
            for prog, run in zip(progs, ids):
                if started:
                    self.turns.wait_turn(run, 0, timeout)
                started.append((prog, run) + self.launch(prog, page, run=run, loads=loads, **query)[1:])
            events = {run: self.runs.wait(run, lambda e: "done" in e or "failed" in e, timeout * loads)
                      for _, run, _, _, _ in started}
        finally:
            for _, _, proc, _, _ in started:
                stop(proc)
        out = {}
        for prog, run, _, _, log in started:
            ev = events.get(run)
            if not ev or "failed" in ev:
                self.fail("%s page: %s" % (page, ev.get("failed_why") if ev else "no result in time"), run, log)
                continue
            out[prog.name] = fold_loads({k: float(v) for k, v in ev["results"].items()})
        return out


def fold_loads(results):
    """NAME_K figures of one launch's loads into NAME_first (K = 0) and NAME (the median of the rest)."""
    out, rest = {}, {}
    for key, value in results.items():
        name, _, k = key.rpartition("_")
        if not k.isdigit():
            out[key] = value
        elif k == "0":
            out[name + "_first"] = value
        else:
            rest.setdefault(name, []).append(value)
    out.update({name: statistics.median(values) for name, values in rest.items()})
    return out


class Rounds:
    """One group's figures, {figure: {program name: {round: value}}}: fn(program, i) for each
    program in turn, the order rotated every round so that no program always runs first (or,
    together, fn(programs in that order, i) -> {program name: figures} for a round whose
    programs run side by side). more() adds a round of some programs alone, for a row that
    needs more; up to cap rounds."""

    def __init__(self, programs, count, fn, cap, together=False):
        self.fn, self.cap, self.count, self.figures, self.together = fn, cap, 0, {}, together
        for _ in range(count):
            self.more(programs)

    def more(self, programs):
        i, self.count = self.count, self.count + 1
        k = i % len(programs)
        order = programs[k:] + programs[:k]
        results = self.fn(order, i) if self.together else {p.name: self.fn(p, i) for p in order}
        for name, figures in results.items():
            for fig, value in figures.items():
                self.figure(fig).setdefault(name, {})[i] = value

    def figure(self, name):
        """The live record of one figure: rounds added later show in it."""
        return self.figures.setdefault(name, {})

    def get(self, name, default=None):
        return self.figures.get(name, default)


def interleave(programs, count, fn):
    return Rounds(programs, count, fn, 0).figures


# --- table ------------------------------------------------------------------------------

def summary(values, fmt):
    if not values:
        return "—"
    med = statistics.median(values)
    if len(values) == 1:
        return fmt % med
    return (fmt + " (" + fmt + "–" + fmt + ")") % (med, min(values), max(values))


def shell_renderer_choice(args):
    """What the shell picks for this machine, and what gathering the facts cost it."""
    out = subprocess.run([os.path.join(args.build, "bench", "vantoro_bench_shell"), "--renderer"],
                         capture_output=True, text=True, check=True,
                         env={k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES})
    return json.loads(out.stdout)


def process_kind(pid, ui):
    """"ui", "web", "network" or "other" for a process of a program's tree."""
    if pid == ui:
        return "ui"
    try:
        with open(f"/proc/{pid}/comm") as f:
            comm = f.read().strip()
    except OSError:
        return "other"
    return "web" if comm.startswith("WebKitWebProc") else "network" if comm.startswith("WebKitNetwork") else "other"


def median(values):
    return statistics.median(values.values()) if values else None


def ratio_of_medians(v, r):
    return median(v) / median(r) if v and r and median(r) else None


def pair_ratio(v, r):
    """Median of the ratios of the runs made in the same round, with its interval."""
    med, lo, hi = interval(pairs(v, r))
    if med is None:
        return None
    return "%.2f (%.2f–%.2f)" % (med, lo, hi) if lo is not None else "%.2f" % med


def rounds_in_both(v, r):
    return sum(1 for i in v if i in r)


class Table:
    """Rows of (figure, configuration, fmt, Vantoro's values, the reference's, ratio, budget,
    verdict, rounds). A budgeted row that straddles its budget is measured again, a round of
    its two programs at a time, until it lies on one side or its group's cap is reached."""

    def __init__(self, smoke, programs=None):
        self.smoke, self.rows, self.missing, self.missed, self.capped = smoke, [], [], [], []
        self.programs = programs or {}  # name: Program, for the rounds a row adds

    def add(self, figure, config, fmt, v, r, ratio=ratio_of_medians, budget="—", check=None, rounds=None):
        """rounds: the Rounds v and r live in, to add more of when the row straddles."""
        verdict = ""
        if not self.smoke and check and v and (r or "ref" not in budget):
            more = None
            if rounds is not None and r:
                progs = [self.programs["vantoro"], self.programs[self.ref_of(r, rounds)]]
                more = lambda: rounds.more(progs)  # noqa: E731
            verdict, capped = resolve(lambda: check(v, r), more, lambda: rounds_in_both(v, r),
                                      rounds.cap if rounds else 0)
            if more:
                print("%s [%s]: %s after %d rounds" % (figure, config, "the cap" if capped else verdict,
                                                     rounds_in_both(v, r)), file=sys.stderr, flush=True)
            if verdict in (True, False):
                verdict = OK if verdict else MISSED
            if capped:
                verdict = "MISSED: still straddling at the cap"
                self.capped.append("%s [%s]: %s" % (figure, config, ratio(v, r) if ratio else ""))
            if verdict != OK:
                self.missed.append("%s [%s]" % (figure, config))
        if not v:
            self.missing.append("%s [%s]" % (figure, config))
        self.rows.append((figure, config, fmt, v, r, ratio, budget, verdict))

    def ref_of(self, r, rounds):
        """The name of the program whose figures r is, in rounds."""
        for fig in rounds.figures.values():
            for name, values in fig.items():
                if values is r:
                    return name
        raise KeyError("figures not in their rounds")

    def against_each(self, figure, fmt, figs, names, ratio=ratio_of_medians, budget="—", check=None, rounds=None):
        """The shell's default against the bare program in each configuration named."""
        for name in names:
            self.add(figure, against(name), fmt, figs.setdefault("vantoro", {}),
                     figs.setdefault(reference_name(name), {}), ratio, budget, check, rounds)

    def against_best(self, figure, fmt, figs, names, higher_is_better, budget, check, ratio=ratio_of_medians,
                     each=None, rounds=None):
        """Each configuration (those in `each`, if given) as a figure, then the budget against
        the best of them all."""
        self.against_each(figure, fmt, figs, names if each is None else each, ratio)
        measured = [n for n in names if figs.get(reference_name(n))]
        if not measured:
            self.add(figure + ", vs the best bare path", "—", fmt, figs.get("vantoro", {}), {}, ratio, budget, check)
            return
        pick = max if higher_is_better else min
        best = pick(measured, key=lambda n: median(figs[reference_name(n)]))
        self.add(figure + ", vs the best bare path", "best: " + against(best), fmt, figs.setdefault("vantoro", {}),
                 figs[reference_name(best)], ratio, budget, check, rounds)


def against(config):
    return config if config == AS_IT_IS else "bare " + config


def reference_name(config):
    return "reference, " + config


def pairs_at_least(k):
    return lambda v, r: judge(pairs(v, r), k, True)


def pairs_at_most(k):
    return lambda v, r: judge(pairs(v, r), k, False)


def differences_at_most(d):
    return lambda v, r: judge(pairs(v, r, "difference"), d, False)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--runs", type=int, default=10, help="cold and warm starts of each program and configuration")
    # Fewer than five rounds can never show a budget missed (verdict.py); five show only a large miss.
    ap.add_argument("--page-runs", type=int, default=5, help="busy, idle and throughput runs of each program")
    ap.add_argument("--heavy-runs", type=int, default=10, help="heavy-page runs of each program and configuration")
    # 180 rows of 20 cells: 3,780 elements, a full option chain's size.
    ap.add_argument("--heavy-rows", type=int, default=180, help="rows of the heavy page's option chain")
    ap.add_argument("--only", default="start,busy,throughput,heavy,modules,size,serve",
                    help="comma-separated groups to run: start, busy, throughput, heavy, modules, size, serve; "
                         "load: the heavy page's load alone, without heavy")
    ap.add_argument("--config", help="comma-separated configurations of the bare program (the shell's choice is "
                                     "always measured)")
    ap.add_argument("--soak", type=int, metavar="MINUTES", help="only the soak: the heavy page for MINUTES")
    ap.add_argument("--soak-every", type=float, default=5, metavar="SECONDS", help="the soak's memory sampling period")
    ap.add_argument("--soak-floor-minutes", type=int, default=5, metavar="MINUTES",
                    help="the soak's memory floors: the lowest sample of each block of this many minutes")
    ap.add_argument("--soak-shared", action="store_true",
                    help="the soak's programs share the cores instead of one core each")
    # A row straddling its budget gets rounds of its own up to these: at 150 rounds of the
    # load the median's interval is about +-0.7 %, enough to tell 1.03 from 1.02.
    ap.add_argument("--max-rounds", type=int, default=150,
                    help="cap on a straddling row's rounds where a round is one launch (starts, the heavy page's load)")
    ap.add_argument("--max-long-rounds", type=int, default=30,
                    help="cap on a straddling row's rounds where a round is a page run of seconds (busy, throughput, "
                         "the heavy page's frames)")
    # At 10 loads a launch a round's ratio of the later loads spreads about +-4.5 % (one
    # standard deviation), so 60 rounds put the median within about +-1 %.
    ap.add_argument("--loads", type=int, default=10, help="loads of the page in each launch of a load round")
    ap.add_argument("--max-load-rounds", type=int, default=60,
                    help="cap on a straddling load row's rounds (the heavy page's load, the ES-modules page)")
    ap.add_argument("--slow-shell-ms", type=float, default=0,
                    help="a check of the benchmark itself: the shell spins this long in its transport script at "
                         "document start (the bench shell's --slow-load-ms)")
    args = ap.parse_args()
    choice = shell_renderer_choice(args)
    # The bare program configured as the shell configures itself.
    matching_cfg = (dict(choice["env"]), ["--no-compositing"] if choice["compositing_off"] else [])
    bare = dict(BARE)
    matching = next((n for n, c in bare.items() if c == matching_cfg), None)
    if not matching:
        matching = "shell's choice"
        bare[matching] = matching_cfg
    groups = set(args.only.split(","))
    unknown = groups - {"start", "busy", "throughput", "heavy", "load", "modules", "size", "serve"}
    if unknown:
        ap.error("unknown group(s): " + ", ".join(sorted(unknown)))
    if args.config:
        wanted = args.config.split(",")
        for name in wanted:
            if name not in bare:
                ap.error("configuration %r is not one of: %s" % (name, ", ".join(bare)))
        bare = {n: c for n, c in bare.items() if n in wanted or n == matching}
    if args.smoke:
        args.runs, args.page_runs, args.heavy_runs, args.warmup, args.loads = 1, 1, 1, 0, 2
        args.settle, args.idle_seconds, args.busy_seconds, args.heavy_seconds = 0.3, 0.5, 0.5, 1
        args.rt_seconds, args.rt_warm = 0.1, 2
        bare = {n: c for n, c in bare.items() if n in ("default", matching)}
    else:
        args.warmup = 1
        args.settle, args.idle_seconds, args.busy_seconds, args.heavy_seconds = 2.0, 10.0, 10.0, 10
        args.rt_seconds, args.rt_warm = 1.5, 20
    args.load_timeout = 60
    if (groups & {"heavy", "load", "modules"} or args.soak) and not os.path.exists(
            os.path.join(VENDOR, "node_modules", "lightweight-charts")):
        ap.error("the heavy page's library is missing: run through scripts/bench, which installs it")

    profile = tempfile.mkdtemp(prefix="vantoro-bench-")
    args.profile = profile
    shell_binary = os.path.join(args.build, "bench", "vantoro_bench_shell")
    reference_binary = os.path.join(args.build, "bench", "vantoro_reference")
    vantoro = Program("vantoro", shell_binary, profile,
                      args=["--slow-load-ms", "%g" % args.slow_shell_ms] if args.slow_shell_ms else ())
    references = {n: Program(reference_name(n), reference_binary, profile, env, argv)
                  for n, (env, argv) in bare.items()}
    if args.slow_shell_ms:
        # The slowed shell against the shell as it is too: whether the run tells the two apart
        # does not hang on where the shell stands against the bare program that day.
        references[AS_IT_IS] = Program(reference_name(AS_IT_IS), shell_binary, profile)
    everyone = [vantoro] + list(references.values())
    names = [n for n in references if n != AS_IT_IS]  # the bare configurations
    bench = Bench(args, everyone)
    table = Table(args.smoke, {p.name: p for p in everyone})

    if args.soak:
        args.idle_seconds = 10.0
        # The shell as it runs here, the bare program drawing as it does, and the bare program
        # as it runs by default.
        programs = [vantoro, references[matching]] + ([references["default"]] if "default" in references and
                                                      matching != "default" else [])
        samples, pages, idle, placement = soak.run(bench, programs, args,
                                                   (process_tree, process_kind, process_cpu_ns, stop))
        print("Soak: %d minutes of the heavy page (%d rows): %s. PSS every %g s. Cores: %s.\n"
              % (args.soak, args.heavy_rows, ", ".join(p.name for p in programs), args.soak_every, placement))
        held = soak.report(samples, pages, idle, args, [p.name for p in programs])
        for line in bench.failures:
            print("\nfailed: " + line, file=sys.stderr)
        bench.server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        return 1 if bench.failures or not held else 0

    software_gl = bool(choice["env"]) or choice["compositing_off"]
    if "start" in groups:
        # The bare program has no menu bar and a light theme; the shell's menu bar and dark
        # appearance are part of its start and its UI process. The bare program drawing as the
        # shell does, with a menu bar of the shell's menus and the dark theme, is shown beside
        # it (not a budget: the budgets stay on the bare program).
        menu_bar = matching + ", with the menu bar and dark"
        bar_env, bar_argv = bare[matching]
        references[menu_bar] = Program(reference_name(menu_bar), reference_binary, profile, bar_env,
                                       bar_argv + ["--menubar", "--dark"])
        table.programs[reference_name(menu_bar)] = references[menu_bar]
        starting = everyone + [references[menu_bar]]
        cold = Rounds(starting, args.runs, lambda p, i: bench.cold_start(p), args.max_rounds)
        table.against_best("cold start, empty home (ms)", "%.0f", cold.figure("cold_ms"), names, False,
                           "≤ 1.02 × ref", pairs_at_most(1.02), pair_ratio, rounds=cold)
        table.against_each("cold start, empty home (ms)", "%.0f", cold.figure("cold_ms"), [menu_bar], pair_ratio)
        # Warm-up starts fill each program's home and the page cache; they are not counted.
        interleave(starting, args.warmup, lambda p, i: bench.warm_start(p, False))
        warm = Rounds(starting, args.runs, lambda p, i: bench.warm_start(p, i < args.page_runs), args.max_rounds)
        table.against_best("warm start, the home kept (ms)", "%.0f", warm.figure("warm_ms"), names, False,
                           "≤ 1.02 × ref", pairs_at_most(1.02), pair_ratio, rounds=warm)
        table.against_each("warm start, the home kept (ms)", "%.0f", warm.figure("warm_ms"), [menu_bar], pair_ratio)
        table.against_best("memory, PSS of the tree (MiB)", "%.1f", warm.figure("pss_mib"), names, False,
                           "≤ ref + 4 MiB", differences_at_most(4), rounds=warm)
        table.against_best("memory, PSS of the UI process (MiB)", "%.1f", warm.figure("ui_pss_mib"), names, False,
                           "≤ ref + 4 MiB", differences_at_most(4), rounds=warm)
        table.against_each("memory, PSS of the UI process (MiB)", "%.1f", warm.figure("ui_pss_mib"), [menu_bar])
        for fig, label, fmt, budget, limit in (
                ("startup_ms", "start-up work, main → loop (ms)", "%.2f", "≤ 5 ms", 5),
                ("context_extra_ms", "context thread wait beyond the build (ms)", "%.2f", "≤ 0.5 ms", 0.5),
                ("idle_ms_per_s", "idle CPU of the UI process (ms/s)", "%.2f", "≤ 1 ms/s", 1.0)):
            table.against_each(label, fmt, warm.get(fig, {}), [matching], budget=budget,
                               check=lambda v, r, limit=limit: median(v) <= limit)

    if "busy" in groups:
        busy = Rounds(everyone, args.page_runs, lambda p, i: bench.page_run(
            p, "busy", args.busy_seconds + 30, seconds=args.busy_seconds), args.max_long_rounds)
        # The 50 fps floor holds where a render node exists; software GL cannot reach it.
        floor = 0 if software_gl else 50
        table.against_best("busy page (fps)", "%.1f", busy.figure("busy_fps"), names, True,
                           "≥ 0.98 × ref" + (", ≥ 50" if floor else ""),
                           lambda v, r: MISSED if median(v) < floor else pairs_at_least(0.98)(v, r), pair_ratio,
                           rounds=busy)
        table.against_each("busy page, frames > 50 ms", "%.0f", busy.get("busy_long", {}), names, ratio=None)

    if "throughput" in groups:
        # Not a renderer figure: against the bare program drawing as the shell does.
        pair = [vantoro, references[matching]]

        def throughput(p, path):
            return bench.page_run(p, "throughput", 90, path=path,
                                  seconds=args.rt_seconds, warm=args.rt_warm, settle=args.settle)
        tp = Rounds(pair, args.page_runs, lambda p, i: dict(throughput(p, "scheme"), **throughput(p, "message")),
                    args.max_long_rounds)
        ref = reference_name(matching)
        for key, label in (("bridge_scheme_seq", "bridge, scheme path, sequential (/s)"),
                           ("bridge_scheme_64", "bridge, scheme path, 64 in flight (/s)"),
                           ("bridge_message_seq", "bridge, message path, sequential (/s)"),
                           ("bridge_message_64", "bridge, message path, 64 in flight (/s)"),
                           ("app_seq", "app scheme fetches, sequential (/s)"),
                           ("app_64", "app scheme fetches, 64 in flight (/s)")):
            v = tp.figure(key).setdefault("vantoro", {})
            bridge = key.startswith("bridge_")
            if bridge:
                # The reference speaks the bridge's own page protocol over the same work.
                table.add(label + ", vs the same work behind the bridge's page script", "bare " + matching, "%.0f",
                          v, tp.figure("paged_" + key).setdefault(ref, {}), budget="≥ 0.95 × ref",
                          check=pairs_at_least(0.95), ratio=pair_ratio, rounds=tp)
            table.add(label + ", vs the same work", "bare " + matching, "%.0f", v,
                      tp.figure("work_" + key).setdefault(ref, {}),
                      ratio=ratio_of_medians if bridge else pair_ratio,
                      budget="—" if bridge else "≥ 0.95 × ref", check=None if bridge else pairs_at_least(0.95),
                      rounds=tp)
            table.add(label + ", vs a bare echo", "bare " + matching, "%.0f", v, tp.get(key, {}).get(ref, {}))

    if "heavy" in groups:
        heavy = Rounds(everyone, args.heavy_runs, lambda p, i: bench.page_run(
            p, "heavy", args.heavy_seconds + 60, seconds=args.heavy_seconds, rows=args.heavy_rows),
            args.max_long_rounds)
        table.against_best("heavy page (fps)", "%.1f", heavy.figure("heavy_fps"), names, True,
                           "≥ 0.98 × ref", pairs_at_least(0.98), pair_ratio, rounds=heavy)
        table.against_each("heavy page, script time per 250 ms tick (ms)", "%.1f", heavy.figure("heavy_tick_ms"),
                           [matching], pair_ratio, "≤ 1.02 × ref", pairs_at_most(1.02), rounds=heavy)
        table.against_best("heavy page, script time per 250 ms tick (ms)", "%.1f", heavy.figure("heavy_tick_ms"),
                           names, False, "≤ 1.02 × ref", pairs_at_most(1.02), pair_ratio,
                           each=[n for n in names if n != matching], rounds=heavy)
        table.against_each("heavy page, frame gaps > 50 ms", "%.0f", heavy.figure("heavy_long"), names, ratio=None)
        table.against_each("heavy page, median frame gap (ms)", "%.0f", heavy.figure("heavy_gap_p50_ms"), names)
        table.against_each("heavy page, 95th-percentile frame gap (ms)", "%.0f",
                           heavy.figure("heavy_gap_p95_ms"), names)

    # A page's load: a round launches each program once and loads the page --loads times in
    # it, the programs side by side with their loads alternating; the launch's first load and
    # the median of the rest are each a row.
    for group, page, prefix, title, query in (
            ("load", "heavy", "heavy", "heavy page", dict(seconds=0, rows=args.heavy_rows)),
            ("modules", "modules", "modules", "ES modules page", {})):
        if group not in groups and not (group == "load" and "heavy" in groups):
            continue
        rounds = Rounds(everyone, args.heavy_runs, lambda ps, i, page=page, query=query: bench.loads_side_by_side(
            ps, page, args.loads, 30, **query), args.max_load_rounds, together=True)
        # The slowed shell is judged against the shell as it is only: its rows against the bare
        # program would spend rounds on what the check does not ask.
        at_most = (lambda k: None) if args.slow_shell_ms else pairs_at_most
        # The first load overlaps the programs' own start (their processes still launching) and
        # its rounds spread two to three times as wide: a figure; the budget is on the later loads.
        for suffix, which, budget in (("_first", "the launch's first load", None), ("", "later loads", 1.02)):
            for figure, label in (("_dcl_ms", "navigation start → DOMContentLoaded"),
                                  ("_first_frame_ms", "navigation start → first frame")):
                key, row = prefix + figure + suffix, "%s, %s (ms), %s" % (title, label, which)
                shown, check = ("≤ 1.02 × ref", at_most(budget)) if budget else ("—", None)
                # Against the bare program drawing as the shell does (the same path's work), and
                # against the best bare path, which a like-for-like row alone would hide.
                table.against_each(row, "%.0f", rounds.figure(key), [matching], pair_ratio, shown, check,
                                   rounds=rounds)
                table.against_best(row, "%.0f", rounds.figure(key), names, False, shown, check, pair_ratio,
                                   each=[n for n in names if n != matching], rounds=rounds)
                if args.slow_shell_ms and budget:
                    table.against_each(row + ", slowed", "%.0f", rounds.figure(key), [AS_IT_IS], pair_ratio,
                                       "≤ 1.02 × ref", pairs_at_most(1.02), rounds=rounds)

    # Size of what ships, stripped.
    if "size" in groups:
        sizes = {}
        for name, path in (("vantoro", os.path.join(args.build, "vantoro")), ("reference", reference_binary)):
            stripped = os.path.join(profile, name + ".stripped")
            subprocess.run(["strip", "--strip-all", "-o", stripped, path], check=True)
            sizes[name] = {0: os.path.getsize(stripped) / MiB}
        table.add("stripped executable (MiB)", "—", "%.2f", sizes["vantoro"], sizes["reference"], budget="≤ 2 MiB",
                  check=lambda v, r: v[0] <= 2.0)

    # In-process cost of serving one app-scheme request and of refusing one bridge call.
    for program, label, limit in (("app_scheme_bench", "serve one request in-process", 15),
                                  ("bridge_bench", "refuse one bridge call in-process", 5)):
        gbench = os.path.join(args.build, "bench", program)
        if "serve" not in groups or not os.path.exists(gbench):
            continue
        out = subprocess.run([gbench, "--benchmark_format=json",
                              "--benchmark_min_time=%s" % ("0.01" if args.smoke else "0.5")],
                             capture_output=True, text=True)
        if out.returncode != 0:
            bench.failures.append(program + ": " + out.stderr[-400:])
            continue
        for b in json.loads(out.stdout)["benchmarks"]:
            value = b["cpu_time"] * {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
            # The trip through the task pool is the hop's cost, not serving's: a figure only.
            budgeted = "TaskPool" not in b["name"]
            table.add("%s, %s (µs)" % (label, b["name"]), "—", "%.2f", {0: value}, {}, None,
                      "≤ %d µs" % limit if budgeted else "—",
                      (lambda v, r, limit=limit: v[0] <= limit) if budgeted else None)

    # Every figure is the product's only if the shell's web view is the product's size.
    for name, sizes in bench.view_sizes.items():
        if sizes != {"1280x800"}:
            bench.failures.append("%s: the web view was %s, not 1280x800" % (name, ", ".join(map(str, sorted(sizes)))))

    # --- print -----------------------------------------------------------------------
    cpus = sorted(os.sched_getaffinity(0))
    print("Cores: %d (%s). Medians with (min–max); %d cold and %d warm starts, %d page runs and %d heavy-page runs "
          "of each program per configuration (%d rows in the heavy page's chain), the order rotated every round.%s" % (
              len(cpus), ",".join(map(str, cpus)), args.runs, args.runs, args.page_runs, args.heavy_runs,
              args.heavy_rows,
              " Smoke run: counts are tiny, budgets not checked." if args.smoke else ""))
    print("The shell's renderer choice here: %s%s (facts gathered in %.2f ms; the GL probe, were it run, %.1f ms: %s)."
          % (" ".join("%s=%s" % tuple(kv) for kv in choice["env"]) or "no variable",
             ", the engine non-composited" if choice["compositing_off"] else "", choice["choice_ms"],
             choice["probe_ms"], choice["probe"] or "no GL"))
    if bench.view_sizes:
        print("Web views: %s." % "; ".join("%s %s" % (n, ", ".join(map(str, sorted(s))))
                                          for n, s in bench.view_sizes.items()))
    print("Bare configurations: %s; \"%s\" draws as the shell does.\n" % (
        "; ".join("%s = %s" % (n, " ".join(["%s=%s" % kv for kv in env.items()] + argv) or "nothing set")
                  for n, (env, argv) in bare.items()), matching))
    print("Budgeted comparisons are judged on the rounds: the ratio is the median of each round's Vantoro/reference "
          "ratio with its %d %% interval; ok or MISSED when the rounds show the budget met or missed (sign test, "
          "one-sided %d %%). A row that shows neither gets rounds of its two programs alone, up to %d rounds (%d "
          "where a round is a page run of seconds, %d for a page's load); still undecided there, it counts as "
          "missed. A round of a page's load launches each program once, side by side, and loads the page %d times "
          "in each, the programs' loads alternating; the launch's first load and the median of the later loads are "
          "each a row. \"rounds\": the rounds a row was judged on (for a figure, the rounds it shows, later rows' "
          "included).%s\n"
          % (round(100 - 200 * ALPHA), round(100 * ALPHA), args.max_rounds, args.max_long_rounds,
             args.max_load_rounds, args.loads,
             " The shell slowed on purpose: %g ms spent in its transport script at document start."
             % args.slow_shell_ms if args.slow_shell_ms else ""))
    print("| figure | against | Vantoro | reference | ratio | budget | | rounds |")
    print("|---|---|---|---|---|---|---|---|")
    for fig, cname, fmt, v, r, ratio, budget, verdict in table.rows:
        # Figures on the rounds of both, rounds a later row added included; rounds other rows
        # added against other references are not this row's.
        mine = [x for i, x in v.items() if i in r] if r else list(v.values())
        shown, count = ratio(v, r) if ratio and v and r else None, len(mine)
        print("| %s | %s | %s | %s | %s | %s | %s | %d |" % (
            fig, cname, summary(mine, fmt), summary(list(r.values()), fmt),
            shown if isinstance(shown, str) else "%.2f" % shown if shown is not None else "—", budget, verdict,
            count))
    for line in bench.failures:
        print("\nfailed: " + line, file=sys.stderr)
    for m in table.missing:
        print("no figure: " + m, file=sys.stderr)
    for m in table.missed:
        print("missed its budget: " + m, file=sys.stderr)
    for m in table.capped:
        print("still straddling its budget at the cap: " + m, file=sys.stderr)
    bench.server.shutdown()
    shutil.rmtree(profile, ignore_errors=True)
    return 1 if table.missing or table.missed or bench.failures else 0


if __name__ == "__main__":
    sys.exit(main())
