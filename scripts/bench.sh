#!/usr/bin/env bash
# Builds the benchmarks in Release (installing what they need) and runs them: on an Xvfb display
# of its own, the real program started, clicked and closed, and presenting in a real window; then
# one operation at a time, whole headless runs, and twilk-render as a whole process paired with a
# process that makes the same number of bare clock reads. Prints the targets with the ratios measured in
# this run; the raw results stay in build-bench/results. docs/PERFORMANCE.md explains the figures.
# The machine should be otherwise idle: the figures are medians, but a busy machine moves them.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-bench"
results="$build/results"

"$root/scripts/setup.sh" "$root/bench/debian-packages"
cd "$root"
cmake --preset bench >/dev/null
cmake --build --preset bench --target twilk twilk-render twilk_micro_bench twilk_run_bench twilk_window_bench \
  twilk_window_probe twilk_startup_anatomy twilk_bare_clock_reads twilk_least_window
rm -rf "$results"
mkdir -p "$results"
# The load average as each part begins: the figures are only as quiet as the machine was. The
# parts that wait on other processes (the X server, start-up) go first, while the machine is as
# quiet as it was found; the CPU-bound ones after.
note_load() { echo "$1: $(cut -d' ' -f1-3 /proc/loadavg)" >>"$results/load"; echo "bench: $1, load average $(cut -d' ' -f1-3 /proc/loadavg)"; }

gbench=(--benchmark_out_format=json --benchmark_counters_tabular=false)

echo "bench: starting Xvfb"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$results/display" 2>"$results/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [[ -s "$results/display" ]] && break
  sleep 0.1
done
[[ -s "$results/display" ]] || { echo "bench: Xvfb did not start; see $results/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$results/display")"
# A desktop session has a session bus, which a library the program loads may connect to as it
# starts; without one, libdbus would launch a bus of its own for each start, which no user's
# start-up pays.
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  DBUS_SESSION_BUS_ADDRESS=$(dbus-daemon --session --fork --print-address=1 --print-pid=3 3>"$results/dbus.pid")
  export DBUS_SESSION_BUS_ADDRESS
  trap 'kill "$xvfb" "$(cat "$results/dbus.pid")" 2>/dev/null || true' EXIT
fi

# The yardstick of a whole run: as many bare clock reads as a run at the window's size reseeds.
render_size=1016x741
reads=$("$build/src/twilk-render" --size "$render_size" --clock 0 | sed -n 's/.*reseeds=\([0-9]*\).*/\1/p')
[[ -n "$reads" ]] || { echo "bench: twilk-render printed no reseed count" >&2; exit 1; }
echo "$reads" >"$results/reads"
reference=("$build/bench/twilk_bare_clock_reads" "$reads")

# Start-up is timed in turns with the least program that shows the same picture (libjpeg-turbo and
# one Xlib window), which reads the picture from the source tree.
note_load "the real program on $DISPLAY"
"$build/bench/twilk_window_probe" --starts 21 --runs 7 --anatomy 11 "$build/bench/twilk_startup_anatomy" \
  --scratch "$results/scratch.txt" --server-pid "$xvfb" --reference "${reference[@]}" \
  --least "$build/bench/twilk_least_window" "$root/assets/picture.jpg" \
  -- "$build/src/twilk" >"$results/window.json"

note_load "presenting in a window on $DISPLAY"
"$build/bench/twilk_window_bench" "${gbench[@]}" --benchmark_out="$results/window_bench.json" \
  --benchmark_repetitions=9 --benchmark_report_aggregates_only=true

note_load "one operation at a time"
"$build/bench/twilk_micro_bench" "${gbench[@]}" --benchmark_out="$results/micro.json" \
  --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

# Target 1 on its own: the reseed and its yardstick alone, interleaved over more repetitions, so
# that neither median comes from a quieter or busier stretch than the other.
"$build/bench/twilk_micro_bench" "${gbench[@]}" --benchmark_out="$results/micro_clock.json" \
  --benchmark_filter='^BM_(Reseed|ReseedClockRead|PreciseClockRead)$' --benchmark_repetitions=25 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

note_load "whole headless runs"
"$build/bench/twilk_run_bench" "${gbench[@]}" --benchmark_out="$results/run.json"

# Whole processes, paired and alternating: twilk-render at the window's size with the real clock,
# then the bare reads; user plus system CPU time and wall time of each from GNU time.
note_load "twilk-render against $reads bare clock reads, whole processes"
for pair in $(seq 9); do
  /usr/bin/time -o "$results/time.txt" -f "%U %S %e" "$build/src/twilk-render" --size "$render_size" >/dev/null
  echo "twilk-render $(cat "$results/time.txt")" >>"$results/process.txt"
  /usr/bin/time -o "$results/time.txt" -f "%U %S %e" "${reference[@]}" >/dev/null
  echo "reference $(cat "$results/time.txt")" >>"$results/process.txt"
done
rm -f "$results/time.txt"

echo
python3 "$root/bench/summarise.py" "$results" | tee "$results/summary.md"
