#!/usr/bin/env python3
"""Where a start goes: the shell, the bare program (also with the shell's menu bar and dark theme)
and, when installed, Chromium's --app mode, started cold (an empty home) or warm (the home
kept), interleaved, the order rotated every round. Each launch is timed from the spawn:

- in every process that loads it, a preloaded shim (start/trace_shim.c) stamps its
  libraries loaded and, in a GTK program, its application's registration, the loop, the
  window, the load call, and each child process asked for;
- the start page reports its load and its first frame after the load (with its own
  navigation timings: request, response, DOMContentLoaded);
- the UI process's CPU time and PSS at the first frame.

Prints the medians of each step per program and the rounds' ratios of the first frame.
Not part of scripts/bench: run by hand, through xvfb-run, on quiet cores:

    taskset -c 6-9 xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" \\
        python3 bench/start_profile.py --build build-bench --rounds 8 [--warm] [--chromium]
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shell_bench import MiB, RENDER_VARIABLES, Runs, make_server, process_cpu_ns, process_tree, pss_bytes, stop  # noqa: E402
from verdict import interval  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TRACE = re.compile(r"start-trace: ([0-9.]+) (\S+) (.*)")
# Chromium as the comparison asks: no background work, no first-run, a fresh profile. As
# root it runs only without its sandbox, which favours it.
CHROMIUM_FLAGS = ["--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--no-first-run", "--no-default-browser-check", "--password-store=basic"]


def build_shim(build):
    out = os.path.join(build, "start_trace_shim.so")
    src = os.path.join(HERE, "start", "trace_shim.c")
    if not os.path.exists(out) or os.path.getmtime(out) < os.path.getmtime(src):
        cflags = subprocess.check_output(["pkg-config", "--cflags", "gtk4"], text=True).split()
        subprocess.check_call(["cc", "-O2", "-shared", "-fPIC", "-o", out, src] + cflags + ["-ldl"])
    return out


class Launch:
    def __init__(self, name, argv, env=None, chromium=False):
        self.name, self.argv, self.env, self.chromium = name, argv, dict(env or {}), chromium
        self.home = None

    def command(self, url, home):
        if self.chromium:
            return self.argv + ["--user-data-dir=" + home + "/chromium", "--app=" + url]
        return self.argv + [url]


def mapping_kind(name):
    if not name:
        return "anonymous (no name)"
    if name in ("[heap]", "[stack]"):
        return name
    if name.startswith("["):
        return "other special"
    if name.startswith("/memfd:") or "(deleted)" in name:
        return "shared memory (memfd, deleted files)"
    if "/fonts/" in name or name.endswith((".ttf", ".otf", ".pcf.gz")):
        return "font files"
    if "fontconfig" in name and name.endswith("cache-8"):
        return "fontconfig caches"
    if ".so" in name:
        return "library " + os.path.basename(name).split(".so")[0]
    return "file " + os.path.basename(name)


def smaps_by_kind(pid):
    """The process's PSS in MiB by kind of mapping."""
    kinds, name = {}, ""
    try:
        for line in open("/proc/%d/smaps" % pid):
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                parts = line.split(None, 5)
                name = parts[5].strip() if len(parts) > 5 else ""
            elif first == "Pss:":
                kinds[mapping_kind(name)] = kinds.get(mapping_kind(name), 0) + int(line.split()[1]) / 1024
    except OSError:
        pass
    return kinds


def process_kind_of(pid):
    try:
        argv = open("/proc/%d/cmdline" % pid, "rb").read().split(b"\0")
    except OSError:
        return None
    # Chromium rewrites its children's command line into one string.
    argv = " ".join(a.decode(errors="replace") for a in argv if a).split()
    if not argv:
        return None
    for a in argv:
        if a.startswith("--type="):
            kind = a[len("--type="):]
            for b in argv:
                if b.startswith("--utility-sub-type="):
                    kind += " " + b.split(".")[-1]
            return kind
    return os.path.basename(argv[0])


def watch_processes(root, t0, seen, stop_event):
    """The first sight of each kind of process under root, in ms from the spawn."""
    while not stop_event.is_set():
        for pid in process_tree(root)[1:]:
            kind = process_kind_of(pid)
            if kind and ("process: " + kind) not in seen:
                seen["process: " + kind] = (time.monotonic() - t0) * 1000
        time.sleep(0.003)


def run_once(args, prog, runs, origin, shim, counter, cold):
    run = "%s-%d" % (re.sub(r"\W", "_", prog.name), counter)
    query = dict(urllib.parse.parse_qsl(args.query or ""), run=run)
    url = "%s/%s?%s" % (origin, args.page, urllib.parse.urlencode(query))
    home = tempfile.mkdtemp(prefix="home-", dir=args.profile) if cold else prog.home
    env = {k: v for k, v in os.environ.items() if k not in RENDER_VARIABLES}
    env.update({"HOME": home, "XDG_DATA_HOME": home + "/data", "XDG_CACHE_HOME": home + "/cache",
                "XDG_CONFIG_HOME": home + "/config"})
    env.update(prog.env)
    if shim:
        env["LD_PRELOAD"] = shim
    log_path = os.path.join(args.profile, run + ".log")
    with open(log_path, "wb") as log:
        t0 = time.monotonic()
        env["START_TRACE_T0_MS"] = "%.3f" % (t0 * 1000)
        command = prog.command(url, home)
        if args.perf:
            # The UI process's main thread alone, with its call stacks unwound from DWARF.
            command = ["perf", "record", "-q", "-e", "cpu-clock", "-F", "1999", "--no-inherit",
                       "--call-graph", "dwarf,16384", "-o", os.path.join(args.perf, run + ".data"), "--"] + command
        proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=log, start_new_session=True)
    out, watched, stop_watch = {}, {}, threading.Event()
    watcher = None
    if args.watch:
        watcher = threading.Thread(target=watch_processes, args=(proc.pid, t0, watched, stop_watch), daemon=True)
        watcher.start()
    try:
        # The start page reports its first frame; another page only its load.
        ev = runs.wait(run, lambda e: ("frame" if args.page == "start" else "loaded") in e, args.timeout)
        if ev and args.page != "start":
            ev["frame"] = ev["loaded"]
        if ev:
            out["cpu_ms"] = process_cpu_ns(proc.pid) / 1e6
            out["pss_mib"] = pss_bytes([proc.pid]) / MiB
            if args.smaps:
                time.sleep(args.smaps)
                for kind, mib in smaps_by_kind(proc.pid).items():
                    out["PSS after %gs: %s" % (args.smaps, kind)] = mib
            out["loaded"] = (ev["loaded"] - t0) * 1000
            frame = (ev["frame"] - t0) * 1000
            out["first frame"] = frame
            # The page's own timings, placed on the spawn's clock by its frame report.
            page = json.loads(ev.get("frame_why") or "{}")
            for key, label in (("request", "page: request sent"), ("response", "page: response end"),
                               ("dcl", "page: DOMContentLoaded")):
                if page.get(key) is not None and page.get("now") is not None:
                    out[label] = frame - (page["now"] - page[key])
    finally:
        stop_watch.set()
        if watcher:
            watcher.join()
        out.update(watched)
        stop(proc)
        if cold:
            shutil.rmtree(home, ignore_errors=True)
    seen = {}
    for line in open(log_path, errors="replace"):
        m = TRACE.search(line)
        if not m:
            continue
        ms, comm, step = float(m.group(1)), m.group(2), m.group(3)
        # The first of each step in each kind of process.
        key = step if step != "libraries loaded" else "%s: libraries loaded" % comm
        seen.setdefault(key, ms)
    out.update(seen)
    if not ev:
        print("no frame report from %s; log: %s" % (prog.name, open(log_path, errors="replace").read()[-400:]),
              file=sys.stderr)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--rounds", type=int, default=8)
    ap.add_argument("--warm", action="store_true", help="keep each program's home (after one start not counted)")
    ap.add_argument("--chromium", action="store_true", help="Chromium's --app mode too")
    ap.add_argument("--no-shim", action="store_true", help="no preloaded stamps: the figures as the bench sees them")
    ap.add_argument("--shell", action="append", default=[],
                    help="NAME=PATH[;VAR=VALUE...]: another build of the shell (with those variables) to launch "
                         "in the same rounds")
    ap.add_argument("--perf", metavar="DIR", help="each launch under perf record (cpu-clock, call graphs) into DIR")
    ap.add_argument("--only", help="comma-separated names of the programs to launch")
    ap.add_argument("--smaps", type=float, metavar="SECONDS",
                    help="the UI process's PSS by kind of mapping this long after the first frame")
    ap.add_argument("--watch", action="store_true",
                    help="poll /proc every 3 ms for the program's processes (first sight of each kind)")
    ap.add_argument("--page", default="start", help="the page to open (start reports its first frame; the others "
                                                    "only their load, which then stands for it)")
    ap.add_argument("--query", help="the page's query, as a=1&b=2")
    ap.add_argument("--timeout", type=float, default=60)
    args = ap.parse_args()
    args.profile = tempfile.mkdtemp(prefix="vantoro-start-")
    shim = None if args.no_shim else build_shim(args.build)
    bare_env = {"GSK_RENDERER": "cairo", "WEBKIT_DISABLE_DMABUF_RENDERER": "1"}
    reference = os.path.join(args.build, "bench", "vantoro_reference")
    progs = [Launch("vantoro", [os.path.join(args.build, "bench", "vantoro_bench_shell")])]
    for entry in args.shell:
        name, rest = entry.split("=", 1)
        path, *env = rest.split(";")
        progs.append(Launch(name, [path], dict(e.split("=", 1) for e in env)))
    progs += [Launch("bare", [reference, "--no-compositing"], bare_env),
              Launch("bare + menu bar", [reference, "--no-compositing", "--menubar"], bare_env),
              Launch("bare + menu bar + dark", [reference, "--no-compositing", "--menubar", "--dark"], bare_env)]
    if args.chromium:
        chromium = shutil.which("chromium")
        if not chromium:
            print("chromium is not installed: its rows are skipped (apt-get install chromium)")
        else:
            flags = CHROMIUM_FLAGS + (["--no-sandbox"] if os.geteuid() == 0 else [])
            progs.append(Launch("chromium --app", [chromium] + flags, chromium=True))
    if args.only:
        progs = [p for p in progs if p.name in args.only.split(",")]
    for p in progs:
        p.home = os.path.join(args.profile, re.sub(r"\W", "_", p.name))
    runs = Runs()
    server = make_server(runs)
    origin = "http://127.0.0.1:%d" % server.server_address[1]
    counter = 0
    results = {p.name: [] for p in progs}
    if args.warm:
        for p in progs:
            counter += 1
            run_once(args, p, runs, origin, shim, counter, False)
    for r in range(args.rounds):
        order = progs[r % len(progs):] + progs[:r % len(progs)]
        for p in order:
            counter += 1
            results[p.name].append(run_once(args, p, runs, origin, shim, counter, not args.warm))
    server.shutdown()
    shutil.rmtree(args.profile, ignore_errors=True)

    steps = []
    for rows in results.values():
        for row in rows:
            for k in row:
                if k not in steps and k not in ("cpu_ms", "pss_mib") and not k.startswith("PSS after"):
                    steps.append(k)
    med = {n: {k: statistics.median([row[k] for row in rows if k in row]) for k in steps + ["cpu_ms", "pss_mib"]
               if any(k in row for row in rows)} for n, rows in results.items()}
    steps.sort(key=lambda k: min(m.get(k, 1e9) for m in med.values()))
    names = list(results)
    cpus = sorted(os.sched_getaffinity(0))
    print("%s start, %d rounds, cores %s; medians in ms from the spawn%s.\n" % (
        "Warm" if args.warm else "Cold", args.rounds, ",".join(map(str, cpus)),
        "" if shim else " (no shim)"))
    print("| step | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    kinds = {k for rows in results.values() for row in rows for k in row if k.startswith("PSS after")}
    for k in kinds:
        for n, rows in results.items():
            med[n][k] = statistics.median([row.get(k, 0) for row in rows])
    kinds = sorted(kinds, key=lambda k: -max(m[k] for m in med.values()))
    kinds = [k for k in kinds if max(med[n][k] for n in names) >= 0.05]
    for k in steps + ["cpu_ms", "pss_mib"] + kinds:
        label = {"cpu_ms": "UI process CPU at the first frame (ms)", "pss_mib": "UI process PSS at the first frame (MiB)"}.get(k, k)
        cells = ["%.1f" % med[n][k] if k in med[n] else "" for n in names]
        print("| %s | %s |" % (label, " | ".join(cells)))
    print()
    base = results.get("vantoro", [])
    for n in names[1:]:
        for fig in ("loaded", "first frame"):
            ratios = sorted(a[fig] / b[fig] for a, b in zip(base, results[n]) if fig in a and fig in b)
            if ratios:
                _, lo, hi = interval(ratios)
                lo, hi = lo or float("nan"), hi or float("nan")
                print("vantoro / %s, %s: %.3f (%.3f–%.3f), %d rounds" % (n, fig, statistics.median(ratios), lo, hi,
                                                                        len(ratios)))


if __name__ == "__main__":
    main()
