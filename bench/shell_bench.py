#!/usr/bin/env python3
"""Measures the shell against the bare reference program in the same run.

Both programs are started from outside, interleaved (A B A B ...), against pages served
by a loopback HTTP server started here; a page reports its load and its results by
requests to that server. Prints one markdown table and exits 1 when a figure misses its
budget (or, with --smoke, when a benchmark did not run). Run it through scripts/bench.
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

HERE = os.path.dirname(os.path.abspath(__file__))
MiB = 1024 * 1024

# Engine configurations both programs run in. "default" sets nothing, as a user's bare
# program runs; "shell's choice" (added at run time when the shell picks anything on this
# machine) gives the reference what the shell picks for itself, the matching bare program.
CONFIGS = {
    "default": {},
    "software": {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"},
}
# Variables that change how either program renders; stripped from the caller's environment.
RENDER_VARIABLES = ("GSK_RENDERER", "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE",
                    "WEBKIT_DISABLE_DMABUF_RENDERER", "WEBKIT_FORCE_DMABUF_RENDERER", "LIBGL_ALWAYS_SOFTWARE",
                    "GALLIUM_DRIVER", "GDK_DEBUG", "GSK_DEBUG")
# The two renderer paths of the default configuration, forced either way.
PATHS = {
    "default, DMA-BUF": {"WEBKIT_DISABLE_DMABUF_RENDERER": "0"},
    "default, shared memory": {"WEBKIT_DISABLE_DMABUF_RENDERER": "1"},
}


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


VENDOR = os.path.join(HERE, "vendor")
ROOT = os.path.dirname(HERE)
# The shell's page scripts the throughput page runs over the reference's same-work echo.
BRIDGE_SCRIPTS = {"bridge/%s.js" % n: "bridge/scripts/%s.js" % n for n in ("core", "transport", "payload_encoder")}


def make_server(runs):
    pages = {name: open(os.path.join(HERE, "pages", name + ".html"), "rb").read()
             for name in ("start", "busy", "throughput", "heavy")}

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
            elif name.startswith("vendor/") and ".." not in name and name.endswith(".js"):
                try:
                    body, ctype = open(os.path.join(VENDOR, name[len("vendor/"):]), "rb").read(), "text/javascript"
                except OSError:
                    self.send_error(404)
                    return
            elif name in ("loaded", "done", "failed", "result"):
                runs.record(q.get("run", ""), name, q.get("name"), q.get("value", q.get("why")))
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
    def __init__(self, name, binary, profile):
        self.name, self.binary, self.profile = name, binary, profile

    def start(self, url, env_extra, log):
        home = os.path.join(self.profile, self.name)
        # As a user's program runs: no rendering variable unless the configuration sets one.
        env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES}
        env.update({"HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CACHE_HOME": home + "/cache",
                    "XDG_CONFIG_HOME": home + "/config"})
        env.update(env_extra)
        return subprocess.Popen([self.binary, "--timing", url], env=env, stdin=subprocess.DEVNULL,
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
        self.runs = Runs()
        self.server = make_server(self.runs)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        self.counter = 0
        self.failures = []
        self.logdir = tempfile.mkdtemp(prefix="vantoro-bench-log-")

    def launch(self, prog, page, env, **query):
        self.counter += 1
        run = "%s-%d" % (prog.name, self.counter)
        query = dict(query, run=run, prog=prog.name)
        url = "%s/%s?%s" % (self.origin, page, urllib.parse.urlencode(query))
        log_path = os.path.join(self.logdir, run + ".log")
        log = open(log_path, "wb")
        t0 = time.monotonic()
        proc = prog.start(url, env, log)
        log.close()
        return run, proc, t0, log_path

    def fail(self, what, run, log_path):
        tail = open(log_path, errors="replace").read()[-600:]
        self.failures.append("%s (%s): %s" % (what, run, tail.strip()))

    def start_run(self, prog, env, idle):
        """Cold start, memory 2 s after load, start-up work, optionally idle CPU."""
        a = self.args
        run, proc, t0, log = self.launch(prog, "start", env)
        out = {}
        try:
            ev = self.runs.wait(run, lambda e: "loaded" in e, a.load_timeout)
            if not ev:
                self.fail("no load report", run, log)
                return out
            out["cold_ms"] = (ev["loaded"] - t0) * 1000
            time.sleep(a.settle)
            out["pss_mib"] = pss_bytes(process_tree(proc.pid)) / MiB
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

    def page_run(self, prog, env, page, timeout, **query):
        run, proc, _, log = self.launch(prog, page, env, **query)
        try:
            ev = self.runs.wait(run, lambda e: "done" in e or "failed" in e, timeout)
        finally:
            stop(proc)
        if not ev or "failed" in ev:
            self.fail("%s page: %s" % (page, ev.get("failed_why") if ev else "no result in time"), run, log)
            return {}
        return {k: float(v) for k, v in ev["results"].items()}


def interleave(bench, count, fn):
    """fn(program) for A B A B ...; returns {figure: {program: [values]}}."""
    figures = {}
    for i in range(count):
        order = bench.programs if i % 2 == 0 else bench.programs[::-1]
        for prog in order:
            for fig, value in fn(prog, i).items():
                figures.setdefault(fig, {}).setdefault(prog.name, []).append(value)
    return figures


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


def soak(bench, args, page_env):
    """Both programs side by side on the heavy page for args.soak minutes; memory each minute."""
    procs = {}
    for prog in bench.programs:
        run, proc, _, log = bench.launch(prog, "heavy", page_env, seconds=args.soak * 60)
        procs[prog.name] = (run, proc, log)
    samples = {name: [] for name in procs}  # (minute, UI PSS, tree PSS)
    idle = {}
    try:
        t0 = time.monotonic()
        for minute in range(args.soak + 1):
            time.sleep(max(0, t0 + minute * 60 - time.monotonic()))
            for name, (run, proc, _) in procs.items():
                samples[name].append((minute, pss_bytes([proc.pid]) / MiB, pss_bytes(process_tree(proc.pid)) / MiB))
            print("soak minute %d: %s" % (minute, ", ".join("%s UI %.1f / tree %.1f MiB" % (n, v[-1][1], v[-1][2])
                                                           for n, v in samples.items())), file=sys.stderr, flush=True)
        for name, (run, proc, log) in procs.items():
            if not bench.runs.wait(run, lambda e: "done" in e or "failed" in e, 120):
                bench.fail("soak: the heavy page did not finish", run, log)
        time.sleep(5)
        # Threads come and go after a long run: count the process's whole CPU time.
        c0, w0 = {n: process_cpu_ns(p.pid) for n, (_, p, _) in procs.items()}, time.monotonic()
        time.sleep(args.idle_seconds)
        w1 = time.monotonic()
        idle = {n: (process_cpu_ns(p.pid) - c0[n]) / 1e6 / (w1 - w0) for n, (_, p, _) in procs.items()}
    finally:
        for _, proc, _ in procs.values():
            stop(proc)
    return samples, idle


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--runs", type=int, default=10, help="cold starts of each program per configuration")
    ap.add_argument("--page-runs", type=int, default=3, help="busy, idle and throughput runs of each program")
    ap.add_argument("--heavy-runs", type=int, default=10, help="heavy-page runs of each program")
    ap.add_argument("--only", default="start,busy,throughput,paths,heavy,size,serve",
                    help="comma-separated groups to run: start, busy, throughput, paths, heavy, size, serve")
    ap.add_argument("--config", help="only this engine configuration")
    ap.add_argument("--soak", type=int, metavar="MINUTES", help="only the soak: the heavy page for MINUTES")
    args = ap.parse_args()
    choice = shell_renderer_choice(args)
    configs = dict(CONFIGS)
    if choice["env"]:
        configs = {"default": {}, "shell's choice": dict(choice["env"]), "software": CONFIGS["software"]}
    software_gl = bool(choice["env"])
    if args.smoke:
        args.runs, args.page_runs, args.heavy_runs, args.warmup = 1, 1, 1, 0
        args.settle, args.idle_seconds, args.busy_seconds, args.heavy_seconds = 0.3, 0.5, 0.5, 1
        args.rt_seconds, args.rt_warm = 0.1, 2
        configs = {"default": {}}
        paths = {}
    else:
        args.warmup = 1
        args.settle, args.idle_seconds, args.busy_seconds, args.heavy_seconds = 2.0, 10.0, 10.0, 10
        args.rt_seconds, args.rt_warm = 1.5, 20
        paths = PATHS
    args.load_timeout = 60
    groups = set(args.only.split(","))
    if args.config:
        if args.config not in configs:
            ap.error("configuration %r is not one of: %s" % (args.config, ", ".join(configs)))
        configs = {args.config: configs[args.config]}
    unknown = groups - {"start", "busy", "throughput", "paths", "heavy", "size", "serve"}
    if unknown:
        ap.error("unknown group(s): " + ", ".join(sorted(unknown)))
    if ("heavy" in groups or args.soak) and not os.path.exists(os.path.join(VENDOR, "node_modules", "echarts")):
        ap.error("the heavy page's library is missing: run through scripts/bench, which installs it")

    profile = tempfile.mkdtemp(prefix="vantoro-bench-")
    vantoro = Program("vantoro", os.path.join(args.build, "bench", "vantoro_bench_shell"), profile)
    reference = Program("reference", os.path.join(args.build, "bench", "vantoro_reference"), profile)
    bench = Bench(args, [vantoro, reference])
    rows = []  # (figure, config, fmt, {prog: [values]}, budget text, check(f) -> bool or None, ratio)

    def ratio_of_medians(f):
        v, r = f.get("vantoro"), f.get("reference")
        return statistics.median(v) / statistics.median(r) if v and r and statistics.median(r) else None

    def pair_ratio(f):
        v, r = f.get("vantoro", []), f.get("reference", [])
        pairs = [a / b for a, b in zip(v, r) if b]
        return statistics.median(pairs) if pairs else None

    def med(f, name):
        return statistics.median(f[name]) if f.get(name) else None

    if args.soak:
        args.idle_seconds = 10.0
        samples, idle = soak(bench, args, {})
        print("Soak: %d minutes of the heavy page, both programs side by side, each in its own default. "
              "Cores: %d.\n" % (args.soak, os.cpu_count()))
        print("| minute | Vantoro UI (MiB) | Vantoro tree (MiB) | reference UI (MiB) | reference tree (MiB) |")
        print("|---|---|---|---|---|")
        for (m, vu, vt), (_, ru, rt) in zip(samples["vantoro"], samples["reference"]):
            print("| %d | %.1f | %.1f | %.1f | %.1f |" % (m, vu, vt, ru, rt))
        base = min(2, args.soak)
        grow = {n: (v[-1][1] - v[base][1], v[-1][2] - v[base][2]) for n, v in samples.items()}
        checks = [("UI process growth after minute %d (MiB)" % base, "%.1f" % grow["vantoro"][0],
                   "%.1f" % grow["reference"][0], "≤ 2 MiB", grow["vantoro"][0] <= 2),
                  ("tree growth after minute %d (MiB)" % base, "%.1f" % grow["vantoro"][1], "%.1f" % grow["reference"][1],
                   "≤ ref + 5 MiB", grow["vantoro"][1] <= grow["reference"][1] + 5),
                  ("idle CPU of the UI process after the soak (ms/s)", "%.2f" % idle.get("vantoro", -1),
                   "%.2f" % idle.get("reference", -1), "≤ 1 ms/s", 0 <= idle.get("vantoro", -1) <= 1)]
        print("\n| figure | Vantoro | reference | budget | |\n|---|---|---|---|---|")
        for fig, v, r, budget, ok in checks:
            print("| %s | %s | %s | %s | %s |" % (fig, v, r, budget, "ok" if ok else "MISSED"))
        for line in bench.failures:
            print("\nfailed: " + line, file=sys.stderr)
        bench.server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
        return 1 if bench.failures or not all(c[4] for c in checks) else 0

    reference_best_busy = []  # the reference's busy-page medians in every path tried
    shell_default_busy = None
    cold_default = {}
    for cname, cenv in configs.items():
        if "start" in groups:
            # Warm-up starts fill the profile and the page cache; they are not counted.
            interleave(bench, args.warmup, lambda p, i: bench.start_run(p, cenv, False))
            figs = interleave(bench, args.runs,
                              lambda p, i: bench.start_run(p, cenv, i < args.page_runs))
            if cname == "default" and software_gl:
                # Where GL is software the shell's own default is to start in the cheap path.
                rows.append(("cold start (ms)", cname, "%.0f", figs.get("cold_ms", {}),
                             "≤ 0.65 × ref (median of pair ratios)", lambda f: pair_ratio(f) <= 0.65, pair_ratio))
                cold_default = figs.get("pss_mib", {})
                rows.append(("memory, PSS of the tree (MiB)", cname, "%.1f", figs.get("pss_mib", {}),
                             "—", None, ratio_of_medians))
            else:
                rows.append(("cold start (ms)", cname, "%.0f", figs.get("cold_ms", {}), "≤ 1.05 × ref (median of pair ratios)",
                             lambda f: pair_ratio(f) <= 1.05, pair_ratio))
                rows.append(("memory, PSS of the tree (MiB)", cname, "%.1f", figs.get("pss_mib", {}), "≤ ref + 4 MiB",
                             lambda f: statistics.median(f["vantoro"]) <= statistics.median(f["reference"]) + 4,
                             ratio_of_medians))
                if cname == "shell's choice" and cold_default.get("vantoro") and figs.get("pss_mib", {}).get("reference"):
                    # The shell's own default against the bare program in the same path.
                    rows.append(("memory, PSS of the tree (MiB), shell's default vs matching bare", "default",
                                 "%.1f", {"vantoro": cold_default["vantoro"], "reference": figs["pss_mib"]["reference"]},
                                 "≤ ref + 4 MiB",
                                 lambda f: statistics.median(f["vantoro"]) <= statistics.median(f["reference"]) + 4,
                                 ratio_of_medians))
            rows.append(("start-up work, main → loop (ms)", cname, "%.2f", figs.get("startup_ms", {}), "≤ 5 ms",
                         lambda f: statistics.median(f["vantoro"]) <= 5, ratio_of_medians))
            rows.append(("context thread wait beyond the build (ms)", cname, "%.2f", figs.get("context_extra_ms", {}),
                         "≤ 0.5 ms", lambda f: statistics.median(f["vantoro"]) <= 0.5, None))
            rows.append(("idle CPU of the UI process (ms/s)", cname, "%.2f", figs.get("idle_ms_per_s", {}), "≤ 1 ms/s",
                         lambda f: statistics.median(f["vantoro"]) <= 1.0, ratio_of_medians))

        if "busy" in groups:
            busy = interleave(bench, args.page_runs, lambda p, i: bench.page_run(
                p, cenv, "busy", args.busy_seconds + 30, seconds=args.busy_seconds))
            f = busy.get("busy_fps", {})
            if f.get("reference"):
                reference_best_busy.append(statistics.median(f["reference"]))
            if cname == "default":
                shell_default_busy = f
            # The 50 fps floor holds where a render node exists; software GL cannot reach it.
            floor = 0 if software_gl else 50
            rows.append(("busy page (fps)", cname, "%.1f", f, "≥ ref" + (", ≥ 50" if floor else ""),
                         lambda f, floor=floor: statistics.median(f["vantoro"]) >= max(floor, 0.97 * statistics.median(f["reference"])),
                         ratio_of_medians))
            rows.append(("busy page, frames > 50 ms", cname, "%.0f", busy.get("busy_long", {}), "—", None, None))

        if "throughput" in groups:
            def throughput(p, i, path):
                return bench.page_run(p, cenv, "throughput", 90, path=path,
                                      seconds=args.rt_seconds, warm=args.rt_warm, settle=args.settle)
            tp = interleave(bench, args.page_runs, lambda p, i: dict(throughput(p, i, "scheme"), **throughput(p, i, "message")))
            for key, label in (("bridge_scheme_seq", "bridge, scheme path, sequential (/s)"),
                               ("bridge_scheme_64", "bridge, scheme path, 64 in flight (/s)"),
                               ("bridge_message_seq", "bridge, message path, sequential (/s)"),
                               ("bridge_message_64", "bridge, message path, 64 in flight (/s)"),
                               ("app_seq", "app scheme fetches, sequential (/s)"),
                               ("app_64", "app scheme fetches, 64 in flight (/s)")):
                same_work = {"vantoro": tp.get(key, {}).get("vantoro", []),
                             "reference": tp.get("work_" + key, {}).get("reference", [])}
                rows.append((label + ", vs the same work", cname, "%.0f", same_work, "≥ 0.95 × ref",
                             lambda f: ratio_of_medians(f) >= 0.95, ratio_of_medians))
                rows.append((label + ", vs a bare echo", cname, "%.0f", tp.get(key, {}), "—", None, ratio_of_medians))
                if key.startswith("bridge_"):
                    paged = {"vantoro": tp.get(key, {}).get("vantoro", []),
                             "reference": tp.get("paged_" + key, {}).get("reference", [])}
                    rows.append((label + ", vs the same work behind the bridge's page script", cname, "%.0f",
                                 paged, "—", None, ratio_of_medians))

        if "heavy" in groups:
            heavy = interleave(bench, args.heavy_runs, lambda p, i: bench.page_run(
                p, cenv, "heavy", args.heavy_seconds + 60, seconds=args.heavy_seconds))
            for key, label, fmt in (("heavy_dcl_ms", "heavy page, navigation start → DOMContentLoaded (ms)", "%.0f"),
                                    ("heavy_first_frame_ms", "heavy page, navigation start → first frame (ms)", "%.0f"),
                                    ("heavy_tick_ms", "heavy page, script time per 250 ms tick (ms)", "%.1f")):
                rows.append((label, cname, fmt, heavy.get(key, {}), "≤ 1.02 × ref (median of pair ratios)",
                             lambda f: pair_ratio(f) <= 1.02, pair_ratio))
            rows.append(("heavy page (fps)", cname, "%.1f", heavy.get("heavy_fps", {}), "≥ ref",
                         lambda f: statistics.median(f["vantoro"]) >= 0.97 * statistics.median(f["reference"]),
                         ratio_of_medians))
            rows.append(("heavy page, frame gaps > 50 ms", cname, "%.0f", heavy.get("heavy_long", {}), "—", None, None))
            rows.append(("heavy page, 95th-percentile frame gap (ms)", cname, "%.0f", heavy.get("heavy_gap_p95_ms", {}),
                         "—", None, ratio_of_medians))

    for pname, penv in (paths if "paths" in groups else {}).items():
        busy = interleave(bench, args.page_runs, lambda p, i: bench.page_run(
            p, penv, "busy", args.busy_seconds + 30, seconds=args.busy_seconds))
        f = busy.get("busy_fps", {})
        if f.get("reference"):
            reference_best_busy.append(statistics.median(f["reference"]))
        rows.append(("busy page (fps)", pname, "%.1f", f, "≥ ref",
                     lambda f: statistics.median(f["vantoro"]) >= 0.97 * statistics.median(f["reference"]),
                     ratio_of_medians))
        rows.append(("busy page, frames > 50 ms", pname, "%.0f", busy.get("busy_long", {}), "—", None, None))

    if software_gl and shell_default_busy and shell_default_busy.get("vantoro") and len(reference_best_busy) > 1:
        best = max(reference_best_busy)
        rows.append(("busy page (fps), shell's default vs the reference's best path", "default", "%.1f",
                     {"vantoro": shell_default_busy["vantoro"], "reference": [best]}, "≥ ref's best",
                     lambda f: statistics.median(f["vantoro"]) >= 0.97 * f["reference"][0], ratio_of_medians))

    # Size of what ships, stripped.
    if "size" in groups:
        sizes = {}
        for name, path in (("vantoro", os.path.join(args.build, "vantoro")), ("reference", reference.binary)):
            stripped = os.path.join(profile, name + ".stripped")
            subprocess.run(["strip", "--strip-all", "-o", stripped, path], check=True)
            sizes[name] = [os.path.getsize(stripped) / MiB]
        rows.append(("stripped executable (MiB)", "—", "%.2f", sizes, "≤ 2 MiB",
                     lambda f: f["vantoro"][0] <= 2.0, ratio_of_medians))

    # In-process cost of serving one app-scheme request and of refusing one bridge call.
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
            rows.append(("%s, %s (µs)" % (label, b["name"]), "—", "%.2f", {"vantoro": [value]},
                         "≤ %d µs" % limit if budgeted else "—",
                         (lambda f, limit=limit: f["vantoro"][0] <= limit) if budgeted else None, None))

    # --- print -----------------------------------------------------------------------
    cores = os.cpu_count()
    print("Cores: %d. Medians with (min–max); %d cold starts, %d page runs and %d heavy-page runs of each program per "
          "configuration, interleaved.%s" % (cores, args.runs, args.page_runs, args.heavy_runs,
                                               " Smoke run: counts are tiny, budgets not checked." if args.smoke else ""))
    print("The shell's renderer choice here: %s (facts gathered in %.2f ms; the GL probe, were it run, %.1f ms: %s).\n" % (
        " ".join("%s=%s" % tuple(kv) for kv in choice["env"]) or "nothing", choice["choice_ms"], choice["probe_ms"],
        choice["probe"] or "no GL"))
    print("| figure | configuration | Vantoro | reference | ratio | budget | |")
    print("|---|---|---|---|---|---|---|")
    missed, missing = [], []
    for fig, cname, fmt, f, budget, check, ratio in rows:
        if not f.get("vantoro"):
            missing.append("%s [%s]" % (fig, cname))
        r = ratio(f) if ratio and f.get("vantoro") and f.get("reference") else None
        verdict = ""
        if not args.smoke and check and f.get("vantoro") and (f.get("reference") or "ref" not in budget):
            ok = check(f)
            verdict = "ok" if ok else "MISSED"
            if not ok:
                missed.append("%s [%s]" % (fig, cname))
        print("| %s | %s | %s | %s | %s | %s | %s |" % (
            fig, cname, summary(f.get("vantoro", []), fmt), summary(f.get("reference", []), fmt),
            "%.2f" % r if r is not None else "—", budget, verdict))
    for line in bench.failures:
        print("\nfailed: " + line, file=sys.stderr)
    for m in missing:
        print("no figure: " + m, file=sys.stderr)
    for m in missed:
        print("missed its budget: " + m, file=sys.stderr)
    bench.server.shutdown()
    shutil.rmtree(profile, ignore_errors=True)
    return 1 if missing or missed or bench.failures else 0


if __name__ == "__main__":
    sys.exit(main())
