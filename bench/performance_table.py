#!/usr/bin/env python3
"""Turns the JSON output of bench_engine_peer into the tables of docs/performance.md.

    build/release/bench/bench_engine_peer --benchmark_repetitions=5 \
        --benchmark_out=engine.json --benchmark_out_format=json
    python3 bench/performance_table.py engine.json [more.json ...]

The repetitions of every file given are pooled before the medians are taken.
"""
import collections
import json
import sys


def main(paths):
    benchmarks = []
    for path in paths:
        with open(path) as f:
            benchmarks += json.load(f)["benchmarks"]
    runs = collections.defaultdict(list)
    counters = {}
    labels = {}
    for b in benchmarks:
        if b.get("run_type") == "aggregate":
            continue
        name = b["run_name"] if "run_name" in b else b["name"]
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b.get("time_unit", "ns")]
        runs[name].append(b["real_time"] * scale)
        counters[name] = b
        labels[name] = b.get("label", "")

    def median(name):
        v = sorted(runs[name])
        return v[len(v) // 2]

    print("| dialog | engine | litehtml | litehtml / engine |")
    print("|---|---:|---:|---:|")
    for i in range(8):
        e, p = "BM_DialogEngine/%d" % i, "BM_DialogPeer/%d" % i
        if e in runs and p in runs:
            print("| %s | %.0f us | %.0f us | %.2f x |" % (labels[e], median(e) * 1e6, median(p) * 1e6,
                                                          median(p) / median(e)))
    print()
    print("| receipt | lines | engine | litehtml | litehtml / engine | engine per line / at 1,000 |")
    print("|---|---:|---:|---:|---:|---:|")
    for kind, label in ((0, "div"), (1, "br")):
        for lines in (1000, 100000):
            e, p = "BM_ReceiptEngine/%d/%d" % (kind, lines), "BM_ReceiptPeer/%d/%d" % (kind, lines)
            small = "BM_ReceiptEngine/%d/1000" % kind
            if e in runs and p in runs and small in runs:
                print("| %s | %d | %.1f ms | %.1f ms | %.2f x | %.2f |" % (
                    label, lines, median(e) * 1e3, median(p) * 1e3, median(p) / median(e),
                    (median(e) / lines) / (median(small) / 1000)))
    print()
    print("| series | size | time | per unit | per unit / at 1,000 | peak heap | tree |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    series = collections.OrderedDict()
    for name in runs:
        base, _, arg = name.partition("/")
        if base.startswith(("BM_Dialog", "BM_Megabyte", "BM_Receipt")):
            continue
        series.setdefault(base, []).append((int(arg), name))
    # interleaved runs come in shuffled order: series as the benchmark declares them, sizes rising
    order = ["BM_DivLines", "BM_BrLines", "BM_PreLines", "BM_TableRows", "BM_NestedTables",
             "BM_StyleAttribute", "BM_ZLevels", "BM_ClassSheet", "BM_DrawnDivLines", "BM_DrawnTableRows",
             "BM_DrawnZLevels"]
    for base in sorted(series, key=lambda b: order.index(b) if b in order else len(order)):
        sizes = sorted(series[base])
        ref = dict(sizes).get(1000)
        for size, name in sizes:
            units = counters[name]["units"]
            per = median(name) / units
            ratio = ""
            if ref is not None:
                ratio = "%.2f" % (per / (median(ref) / counters[ref]["units"]))
            if base == "BM_NestedTables":
                ratio = "%.2f (per level / at 1 level)" % (per / (median(sizes[0][1]) / sizes[0][0]))
            # the drawn series destroy their engine inside the timing: no tree to report
            tree = "-" if base.startswith("BM_Drawn") else "%.0f x" % counters[name]["tree_x"]
            print("| %s | %d | %.3f ms | %.3f us | %s | %.0f x | %s |" % (
                base[3:], size, median(name) * 1e3, per * 1e6, ratio, counters[name]["peak_x"], tree))
    print()
    print("| 1 MB page of | time | peak heap per input byte |")
    print("|---|---:|---:|")
    for name in sorted(runs):
        if name.startswith("BM_Megabyte"):
            print("| %s | %.0f ms | %.0f x |" % (labels[name], median(name) * 1e3, counters[name]["peak_x"]))


if __name__ == "__main__":
    main(sys.argv[1:])
