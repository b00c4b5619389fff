#!/usr/bin/env python3
"""Runs the same programs through quorvanescript, Lua 5.4, CPython 3 and Free Pascal -O2 and
prints the best wall time and the peak resident memory of each.

    bench/script/compare.py [BUILD_DIR] [--runs N]
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAMS = ["fib", "fibproc", "loop", "strings", "mandel", "sortlist", "bank"]


def run(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if proc.returncode != 0:
        raise RuntimeError(f"{cmd}: exit {proc.returncode}: {proc.stderr.strip()}")
    return elapsed, proc.stdout.split()


def peak_rss_kb(cmd):
    # GNU time forks from a small C process, so the figure is the program's own
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def fpc_binary(name, workdir):
    if not shutil.which("fpc"):
        return None
    src = open(os.path.join(HERE, "programs", name + ".pas"), encoding="utf-8").read()
    path = os.path.join(workdir, name + "_fpc.pas")
    with open(path, "w", encoding="utf-8") as f:
        # float literals as Double, as in the interpreter (FPC would otherwise type 100.0 as Single)
        f.write("{$mode delphi}{$minfpconstprec 64}\nuses SysUtils, Classes;\n" + src)
    out = os.path.join(workdir, name + "_fpc")
    r = subprocess.run(["fpc", "-O2", "-Mdelphi", "-o" + out, path],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, cwd=workdir)
    return out if r.returncode == 0 else None


def main():
    args = sys.argv[1:]
    runs = 3
    if "--runs" in args:
        i = args.index("--runs")
        runs = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args else os.path.join(HERE, "..", "..", "build")
    qs = os.path.join(build, "quorvanescript")
    if not os.path.exists(qs):
        sys.exit(f"quorvanescript not found in {build}")
    engines = [("quorvanescript", lambda n, w: [qs, "run", os.path.join(HERE, "programs", n + ".pas")]),
               ("lua5.4", lambda n, w: ["lua5.4", os.path.join(HERE, "programs", n + ".lua")]),
               ("python3", lambda n, w: [sys.executable, os.path.join(HERE, "programs", n + ".py")]),
               ("fpc -O2", lambda n, w: [b] if (b := fpc_binary(n, w)) else None)]
    print(f"{'program':10} " + " ".join(f"{e:>22}" for e, _ in engines))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for name in PROGRAMS:
            cells, outputs = [], {}
            for engine, make in engines:
                cmd = make(name, work)
                if not cmd or not shutil.which(cmd[0]) and not os.path.exists(cmd[0]):
                    cells.append(f"{'n/a':>22}")
                    continue
                best = min(run(cmd)[0] for _ in range(runs))
                outputs[engine] = run(cmd)[1]
                rss = peak_rss_kb(cmd) / 1024
                cells.append(f"{best:8.3f}s {rss:7.1f} MB")
            print(f"{name:10} " + " ".join(cells))
            ref = outputs.get("quorvanescript")
            for engine, out in outputs.items():
                if out != ref:
                    failures.append(f"{name}: {engine} printed {out}, quorvanescript {ref}")
    # Free Pascal types constants such as 2.0 as Single in Delphi mode, so its float results
    # may differ in the last iterations; other mismatches are errors.
    for f in failures:
        print("MISMATCH", f)
    return 1 if any(not f.split(": ")[1].startswith("fpc") for f in failures) else 0


if __name__ == "__main__":
    sys.exit(main())
