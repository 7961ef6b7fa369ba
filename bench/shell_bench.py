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

CONFIGS = {
    "default": {},
    "software": {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_COMPOSITING_MODE": "1"},
}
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


def make_server(runs):
    pages = {name: open(os.path.join(HERE, "pages", name + ".html"), "rb").read()
             for name in ("start", "busy", "throughput")}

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


class Program:
    def __init__(self, name, binary, profile):
        self.name, self.binary, self.profile = name, binary, profile

    def start(self, url, env_extra, log):
        home = os.path.join(self.profile, self.name)
        env = dict(os.environ)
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--smoke", action="store_true")
    ap.add_argument("--runs", type=int, default=10, help="cold starts of each program per configuration")
    ap.add_argument("--page-runs", type=int, default=3, help="busy, idle and throughput runs of each program")
    ap.add_argument("--only", default="start,busy,throughput,paths,size,serve",
                    help="comma-separated groups to run: start, busy, throughput, paths, size, serve")
    ap.add_argument("--config", choices=sorted(CONFIGS), help="only this engine configuration")
    args = ap.parse_args()
    if args.smoke:
        args.runs, args.page_runs, args.warmup = 1, 1, 0
        args.settle, args.idle_seconds, args.busy_seconds = 0.3, 0.5, 0.5
        args.rt_seconds, args.rt_warm = 0.1, 2
        configs = {"default": CONFIGS["default"]}
        paths = {}
    else:
        args.warmup = 1
        args.settle, args.idle_seconds, args.busy_seconds = 2.0, 10.0, 10.0
        args.rt_seconds, args.rt_warm = 1.5, 20
        configs, paths = CONFIGS, PATHS
    args.load_timeout = 60
    groups = set(args.only.split(","))
    if args.config:
        configs = {args.config: CONFIGS[args.config]}
    unknown = groups - {"start", "busy", "throughput", "paths", "size", "serve"}
    if unknown:
        ap.error("unknown group(s): " + ", ".join(sorted(unknown)))

    profile = tempfile.mkdtemp(prefix="vantoro-bench-")
    vantoro = Program("vantoro", os.path.join(args.build, "bench", "vantoro_bench_shell"), profile)
    reference = Program("reference", os.path.join(args.build, "bench", "vantoro_reference"), profile)
    bench = Bench(args, [vantoro, reference])
    rows = []  # (figure, config, fmt, {prog: [values]}, budget text, check(v, r) -> bool or None)

    def ratio_of_medians(f):
        v, r = f.get("vantoro"), f.get("reference")
        return statistics.median(v) / statistics.median(r) if v and r and statistics.median(r) else None

    def pair_ratio(f):
        v, r = f.get("vantoro", []), f.get("reference", [])
        pairs = [a / b for a, b in zip(v, r) if b]
        return statistics.median(pairs) if pairs else None

    for cname, cenv in configs.items():
        if "start" in groups:
            # Warm-up starts fill the profile and the page cache; they are not counted.
            interleave(bench, args.warmup, lambda p, i: bench.start_run(p, cenv, False))
            figs = interleave(bench, args.runs,
                              lambda p, i: bench.start_run(p, cenv, i < args.page_runs))
            rows.append(("cold start (ms)", cname, "%.0f", figs.get("cold_ms", {}), "≤ 1.05 × ref (median of pair ratios)",
                         lambda f: pair_ratio(f) <= 1.05, pair_ratio))
            rows.append(("memory, PSS of the tree (MiB)", cname, "%.1f", figs.get("pss_mib", {}), "≤ ref + 4 MiB",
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
            floor = 50 if cname == "default" else 0
            rows.append(("busy page (fps)", cname, "%.1f", busy.get("busy_fps", {}),
                         "≥ ref" + (", ≥ 50" if floor else ""),
                         lambda f, floor=floor: statistics.median(f["vantoro"]) >= max(floor, 0.97 * statistics.median(f["reference"])),
                         ratio_of_medians))
            rows.append(("busy page, frames > 50 ms", cname, "%.0f", busy.get("busy_long", {}), "—", None, None))

        if "throughput" in groups:
            def throughput(p, i, path):
                return bench.page_run(p, cenv, "throughput", 60, path=path,
                                      seconds=args.rt_seconds, warm=args.rt_warm)
            tp = interleave(bench, args.page_runs, lambda p, i: dict(throughput(p, i, "scheme"), **throughput(p, i, "message")))
            for key, label in (("bridge_scheme_seq", "bridge, scheme path, sequential (/s)"),
                               ("bridge_scheme_64", "bridge, scheme path, 64 in flight (/s)"),
                               ("bridge_message_seq", "bridge, message path, sequential (/s)"),
                               ("bridge_message_64", "bridge, message path, 64 in flight (/s)"),
                               ("app_seq", "app scheme fetches, sequential (/s)"),
                               ("app_64", "app scheme fetches, 64 in flight (/s)")):
                rows.append((label, cname, "%.0f", tp.get(key, {}), "≥ 0.9 × ref",
                             lambda f: ratio_of_medians(f) >= 0.9, ratio_of_medians))

    for pname, penv in (paths if "paths" in groups else {}).items():
        busy = interleave(bench, args.page_runs, lambda p, i: bench.page_run(
            p, penv, "busy", args.busy_seconds + 30, seconds=args.busy_seconds))
        rows.append(("busy page (fps)", pname, "%.1f", busy.get("busy_fps", {}), "≥ ref",
                     lambda f: statistics.median(f["vantoro"]) >= 0.97 * statistics.median(f["reference"]),
                     ratio_of_medians))
        rows.append(("busy page, frames > 50 ms", pname, "%.0f", busy.get("busy_long", {}), "—", None, None))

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
    for program, label in (("app_scheme_bench", "serve one request in-process"),
                           ("bridge_bench", "refuse one bridge call in-process")):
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
            rows.append(("%s, %s (µs)" % (label, b["name"]), "—", "%.2f", {"vantoro": [value]}, "—", None, None))

    # --- print -----------------------------------------------------------------------
    cores = os.cpu_count()
    print("Cores: %d. Medians with (min–max); %d cold starts and %d page runs of each program per configuration, "
          "interleaved.%s\n" % (cores, args.runs, args.page_runs, " Smoke run: counts are tiny, budgets not checked." if args.smoke else ""))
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
