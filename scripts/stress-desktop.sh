#!/usr/bin/env bash
# The desktop suites (the end-to-end and reliability tests, label e2e) on a machine kept busy: a
# CPU hog on every core at normal priority, started here and stopped when this ends. Each build's
# suite runs REPEAT times in a row (default 3); a table at the end gives each repetition's verdict
# and time. Not part of the test command: it shows that the suites' verdicts do not depend on the
# machine's load.
# Usage: scripts/stress-desktop.sh [REPEAT] [PRESET ...]    (presets: default sanitize)
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

repeat=${1:-3}
shift || true
presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(default sanitize)

"$root/scripts/setup.sh" test || exit 1
for preset in "${presets[@]}"; do
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" >/dev/null || {
    echo "stress: building $preset failed" >&2
    exit 1
  }
done

hogs=()
stop_hogs() {
  [[ ${#hogs[@]} -gt 0 ]] && kill "${hogs[@]}" 2>/dev/null
  wait 2>/dev/null
}
trap stop_hogs EXIT
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  hogs+=($!)
done
echo "stress: ${#hogs[@]} CPU hogs running (pids ${hogs[*]}); load average $(cut -d' ' -f1-3 /proc/loadavg)"

rows=()
status=0
for preset in "${presets[@]}"; do
  for run in $(seq "$repeat"); do
    started=$(date +%s)
    log=$(mktemp)
    if ctest --preset "$preset" -L e2e 2>&1 | tee "$log"; [[ ${PIPESTATUS[0]} -eq 0 ]]; then
      verdict=passed
    else
      verdict=FAILED
      status=1
    fi
    summary=$(grep -oE '[0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    rows+=("$(printf '%-10s %-4s %-8s %-28s %5ds  load %s' "$preset" "$run" "$verdict" "${summary:--}" \
              $(( $(date +%s) - started )) "$(cut -d' ' -f1-3 /proc/loadavg)")")
    rm -f "$log"
  done
done

echo
printf '%-10s %-4s %-8s %-28s %6s\n' preset run result tests time
printf '%s\n' "${rows[@]}"
exit $status
