#!/usr/bin/env python3
"""The performance table: every figure of the benchmarks (Google Benchmark programs whose
rows carry the counters measured/floor/ratio, bench_support.h) and of process_figures.py,
from one run, as figure, goal, measured, floor, ratio.

Usage: figures_table.py --bin BUILD/bin [--display :71] [--idle 60] [--markdown]
"""

import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def benchmark_rows(bindir):
    rows = []
    for name in sorted(os.listdir(bindir)):
        if not name.startswith("bench_"):
            continue
        r = subprocess.run([os.path.join(bindir, name), "--benchmark_format=json"],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(f"# {name} failed: {r.stderr[-500:]}", file=sys.stderr)
            continue
        for b in json.loads(r.stdout).get("benchmarks", []):
            if "ratio" not in b or "label" not in b or b.get("error_occurred"):
                continue
            fields = dict(part.split("=", 1) for part in b["label"].split("|") if "=" in part)
            rows.append({"figure": fields.get("figure", b["name"]), "unit": fields.get("unit", ""),
                         "goal": fields.get("goal", ""), "measured": b["measured"],
                         "floor": b["floor"], "ratio": b["ratio"]})
    return rows


def process_rows(a):
    r = subprocess.run([sys.executable, os.path.join(HERE, "process_figures.py"), "--bin", a.bin,
                        "--display", a.display, "--idle", str(a.idle)],
                       capture_output=True, text=True)
    if r.returncode != 0:
        print(f"# process figures failed: {r.stderr[-2000:]}", file=sys.stderr)
    elif r.stderr.strip():
        print(r.stderr.strip(), file=sys.stderr)
    return [json.loads(line) for line in r.stdout.splitlines() if line.startswith("{")]


def number(v):
    return f"{v:.3g}" if abs(v) < 100 else f"{v:.0f}"


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--display", default=":71")
    ap.add_argument("--idle", type=float, default=60)
    ap.add_argument("--markdown", action="store_true")
    a = ap.parse_args()
    load = open("/proc/loadavg").read().split()[:3]
    rows = benchmark_rows(a.bin) + process_rows(a)
    load_after = open("/proc/loadavg").read().split()[:3]
    header = ["figure", "goal", "measured", "floor", "ratio"]
    table = [[r["figure"], r["goal"], f'{number(r["measured"])} {r["unit"]}',
              f'{number(r["floor"])} {r["unit"]}', f'{r["ratio"]:.2f}x'] for r in rows]
    if a.markdown:
        print("| " + " | ".join(header) + " |")
        print("|" + "---|" * len(header))
        for t in table:
            print("| " + " | ".join(t) + " |")
    else:
        widths = [max(len(str(x)) for x in col) for col in zip(header, *table)]
        for t in [header, *table]:
            print("  ".join(str(x).ljust(w) for x, w in zip(t, widths)))
    print(f"\nload average before: {' '.join(load)}, after: {' '.join(load_after)} "
          f"({os.cpu_count()} CPUs)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
