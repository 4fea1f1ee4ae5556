#!/usr/bin/env python3
"""Reads what scripts/bench.sh measured (Google Benchmark JSON files, the window probe's JSON
and GNU time's figures of the paired whole processes) and prints, as Markdown, the targets with the
ratios measured in this run, then the figures behind them. Every figure is a median over the
repetitions of this one run; a paired figure is the median of the pairs' ratios.

usage: summarise.py RESULTS_DIR
"""

import json
import os
import statistics
import subprocess
import sys


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def medians(path):
    """run_name -> the median aggregate's entry, from a Google Benchmark JSON file."""
    found = {}
    for entry in load(path)["benchmarks"]:
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") == "median":
            found[entry["run_name"]] = entry
    return found


def per_op_ns(entry):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[entry["time_unit"]]
    return entry["cpu_time"] * scale


def machine():
    model, cores = "unknown", "?"
    try:
        out = subprocess.run(["lscpu"], capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            key, _, value = line.partition(":")
            if key.strip() == "Model name":
                model = value.strip()
            elif key.strip() == "CPU(s)":
                cores = value.strip()
    except (OSError, subprocess.CalledProcessError):
        pass
    return model, cores


def verdict(holds):
    return "holds" if holds else "**not met**"


def main():
    results = sys.argv[1]
    micro = medians(os.path.join(results, "micro.json"))
    run = medians(os.path.join(results, "run.json"))
    window_bench = medians(os.path.join(results, "window_bench.json"))
    probe = load(os.path.join(results, "window.json"))
    model, cores = machine()

    # Registration order, whatever order the interleaved repetitions left them in.
    order = ["BM_ReseedClockRead", "BM_PreciseClockRead", "BM_CoarseClockRead", "BM_Reseed", "BM_NextRandom",
             "BM_ReseedThenDraw", "BM_NaiveReseed", "BM_ColourAt"]
    names = sorted(micro, key=lambda n: (order.index(n) if n in order else len(order), n))
    ns = {name: per_op_ns(micro[name]) for name in names}
    # Target 1's pair from their own interleaved run; the all-operations run's if that is missing.
    clock_pair = medians(os.path.join(results, "micro_clock.json")) if os.path.exists(
        os.path.join(results, "micro_clock.json")) else micro
    precise = per_op_ns(clock_pair["BM_PreciseClockRead"])
    reseed = per_op_ns(clock_pair["BM_Reseed"])
    clock = per_op_ns(clock_pair["BM_ReseedClockRead"])
    naive = ns["BM_NaiveReseed"]
    headless = next(e for n, e in run.items() if n.startswith("BM_RunHeadless"))
    window = next(e for n, e in window_bench.items() if n.startswith("BM_RunWindow"))
    start_ms = statistics.median(probe["start_ms"])
    rss_mb = [r["max_rss_kb"] / 1024 for r in probe["runs"]]
    twilk_run_ms = statistics.median(r["run_ms"] for r in probe["runs"])
    twilk_cpu_ms = statistics.median(r["run_cpu_ms"] for r in probe["runs"])

    # Target 1: Reseed against the bare read, both medians of the same interleaved run of the two.
    t1 = reseed / precise
    # Target 2: whole processes, paired in time; each pair's ratio, then their median.
    process = process_pairs(results)
    t2 = statistics.median(r / b for r, b in process)
    # Target 3: a click's run in the window (twilk plus the X server) against the reference run just after it.
    runs = probe["runs"]
    references = probe.get("reference_cpu_ms", [])
    window_cpu = [r["run_cpu_ms"] + r["server_cpu_ms"] for r in runs]
    t3 = statistics.median(w / b for w, b in zip(window_cpu, references))
    reads = read_count(results)
    print(f"Machine: {model}, {cores} cores. Load average (1, 5, 15 min) as each part began: {load_average(results)}.\n")
    print("| # | Target | Measured | Verdict |")
    print("|---|---|---|---|")
    print(f"| 1 | `Reseed` <= 1.05 x one bare `clock_gettime(CLOCK_REALTIME)` | {t1:.3f} x ({reseed:.2f} ns / {precise:.2f} ns) | "
          f"{verdict(t1 <= 1.05)} |")
    print(f"| 2 | `twilk-render --size 1016x741`, whole process, <= 1.08 x {reads:,} bare reads in a process | "
          f"{t2:.3f} x (CPU {statistics.median(r for r, _ in process):.2f} s / {statistics.median(b for _, b in process):.2f} s, "
          f"median of {len(process)} pairs) | {verdict(t2 <= 1.08)} |")
    print(f"| 3 | a run in the window under Xvfb, CPU of `twilk` plus the X server, <= 1.12 x the same reference | "
          f"{t3:.3f} x (CPU {statistics.median(window_cpu) / 1e3:.2f} s / {statistics.median(references) / 1e3:.2f} s, "
          f"median of {len(references)} pairs) | {verdict(t3 <= 1.12)} |")
    print(f"| 4 | process start to the picture in the window <= 150 ms | {start_ms:.1f} ms | {verdict(start_ms <= 150)} |")
    print(f"| 4 | peak resident memory of `twilk` through a run <= 60 MB | {max(rss_mb):.1f} MiB (largest of {len(rss_mb)} runs) | "
          f"{verdict(max(rss_mb) <= 60)} |")
    least_ms = probe.get("least_start_ms", [])
    if least_ms:
        least = statistics.median(least_ms)
        t5 = start_ms / least
        print(f"| 5 | start-up <= 1.5 x the least Xlib+libjpeg program (starts in turn) | {t5:.2f} x ({start_ms:.1f} ms / "
              f"{least:.1f} ms, medians of {len(probe['start_ms'])} and {len(least_ms)}) | {verdict(t5 <= 1.5)} |")
    print(f"\nFor information: a naive reseed (`std::mt19937` seeded from `std::chrono::system_clock`) costs "
          f"{naive / reseed:.1f} x `Reseed` ({naive:.0f} ns / {reseed:.2f} ns); `Reseed` is {reseed / clock:.3f} x a read of "
          f"`SystemClock` through `TimeOfDayClock` ({clock:.2f} ns).")

    print("\n### Whole processes, paired (user plus system CPU seconds, wall seconds)\n")
    print("| Pair | twilk-render CPU | reference CPU | ratio | twilk-render wall | reference wall |")
    print("|---|---|---|---|---|---|")
    for i, ((r, b), (rw, bw)) in enumerate(zip(process, process_pairs(results, wall=True)), 1):
        print(f"| {i} | {r:.2f} | {b:.2f} | {r / b:.3f} | {rw:.2f} | {bw:.2f} |")

    print("\n### A run in the window under Xvfb, paired with the reference (CPU ms)\n")
    print("| Run | twilk | X server | together | reference | ratio | click to exit, wall |")
    print("|---|---|---|---|---|---|---|")
    for i, (r, b) in enumerate(zip(runs, references), 1):
        together = r["run_cpu_ms"] + r["server_cpu_ms"]
        print(f"| {i} | {r['run_cpu_ms']:.0f} | {r['server_cpu_ms']:.0f} | {together:.0f} | {b:.0f} | {together / b:.3f} | {r['run_ms']:.0f} |")

    print("\n### One operation at a time (CPU time per operation, median)\n")
    print("| Benchmark | ns | x precise clock read |")
    print("|---|---|---|")
    for name, value in ns.items():
        label = name + (f" ({micro[name]['label']})" if micro[name].get("label") else "")
        print(f"| {label} | {value:.1f} | {value / precise:.2f} |")

    print("\n### Whole runs at 1016 x 741 (medians of the repetitions; per cycle)\n")
    print("| Run | cycles | run ms | pause us | work us | draw us | print us | presents | 199,999 clock reads us | work / yardstick | pause / yardstick |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for label, e in (("headless", headless), ("window (Xvfb)", window)):
        presents = f"{e['presents_per_cycle']:.2f}" if "presents_per_cycle" in e else "-"
        print(f"| {label} | {e['cycles']:.0f} | {e['run_ms']:.0f} | {e['pause_us']:.0f} | {e['work_us']:.1f} | {e['draw_us']:.1f} | "
              f"{e['print_us']:.1f} | {presents} | {e['yardstick_us']:.0f} | {100 * e['work_ratio']:.2f} % | {e['pause_ratio']:.3f} |")

    print("\n### Presenting in the window (wall and CPU time per operation, median)\n")
    print("| Operation | wall us | CPU us | rectangles | pixels |")
    print("|---|---|---|---|---|")
    for name, e in window_bench.items():
        if name.startswith("BM_PresentRing/"):
            what = f"draw and present a ring of radius {name.split('/')[1]}"
            print(f"| {what} | {e['real_time']:.1f} | {e['cpu_time']:.1f} | {e['rects']:.0f} | {e['pixels']:.0f} |")
        elif name == "BM_XRoundTrip":
            print(f"| one X round trip (XSync) | {e['real_time']:.1f} | {e['cpu_time']:.1f} | - | - |")

    print("\n### The real program under Xvfb\n")
    print(f"- start to first frame: median {start_ms:.1f} ms over {len(probe['start_ms'])} starts "
          f"(min {min(probe['start_ms']):.1f}, max {max(probe['start_ms']):.1f})")
    if least_ms:
        print(f"- the least program (libjpeg-turbo, one Xlib window, XPutImage), started in turn: median {least:.1f} ms "
              f"(min {min(least_ms):.1f}, max {max(least_ms):.1f})")
    print(f"- a click's run, click to exit: median {twilk_run_ms:.0f} ms wall, {twilk_cpu_ms:.0f} ms CPU "
          f"(headless run in this session: {headless['run_ms']:.0f} ms)")
    print(f"- peak resident memory over the whole process: {', '.join(f'{m:.1f}' for m in rss_mb)} MiB")
    if probe.get("anatomy"):
        print("\nWhere start-up goes (median ms, fresh process each time):\n")
        steps = list(probe["anatomy"][0].keys())
        print("| " + " | ".join(steps) + " |")
        print("|" + "---|" * len(steps))
        print("| " + " | ".join(f"{statistics.median(a[s] for a in probe['anatomy']):.1f}" for s in steps) + " |")


def process_pairs(results, wall=False):
    """(twilk-render, reference) CPU seconds (or wall seconds) of each pair, in the order they ran."""
    mine, theirs = [], []
    with open(os.path.join(results, "process.txt"), encoding="utf-8") as f:
        for line in f:
            name, user, system, elapsed = line.split()
            figure = float(elapsed) if wall else float(user) + float(system)
            (mine if name == "twilk-render" else theirs).append(figure)
    return list(zip(mine, theirs))


def read_count(results):
    with open(os.path.join(results, "reads"), encoding="utf-8") as f:
        return int(f.read())


def load_average(results):
    try:
        with open(os.path.join(results, "load"), encoding="utf-8") as f:
            return "; ".join(line.strip() for line in f if line.strip())
    except OSError:
        return "unknown"


if __name__ == "__main__":
    main()
