#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test. Each part runs even when one
# before it failed, so that one run shows every failure; a table at the end says how each part went
# (passed or failed, its tests, its time), and the exit status is non-zero when any part failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
# Nothing builds without the packages: the one step whose failure ends the command at once.
"$root/scripts/setup.sh" test || { echo "test: installing the packages failed" >&2; exit 1; }

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
names=() results=() counts=() times=() failures=()
passed_total=0 failed_total=0

part() {
  local name=$1
  shift
  local log="$logs/${#names[@]}.log" started status
  started=$(date +%s)
  echo "=== $name: $*"
  "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  names+=("$name")
  times+=("$(( $(date +%s) - started ))")
  if [[ $status -eq 0 ]]; then results+=(passed); else results+=("FAILED ($status)"); fi
  # What the log reports: each ctest summary "... M tests failed out of N" adds its N and M;
  # libFuzzer's "Done N runs" gives the fuzzing part's count.
  local total failed runs
  total=$(grep -oE 'tests failed out of [0-9]+' "$log" | awk '{n += $NF} END {print n + 0}')
  failed=$(grep -oE '[0-9]+ tests failed out of' "$log" | awk '{n += $1} END {print n + 0}')
  runs=$(grep -oE '^Done [0-9]+ runs' "$log" | awk '{print $2}' | tail -n 1)
  if [[ $total -gt 0 ]]; then
    counts+=("$((total - failed))/$total")
  elif [[ -n "$runs" ]]; then
    counts+=("$runs runs")
  else
    counts+=(-)
  fi
  passed_total=$((passed_total + total - failed))
  failed_total=$((failed_total + failed))
  # A part that failed before its tests ran (a build) counts as one failure.
  if [[ $status -ne 0 && $failed -eq 0 ]]; then failed_total=$((failed_total + 1)); fi
  # ctest names what failed under "The following tests FAILED:"; the table repeats those names, so
  # that the end of the output alone says which tests to look at.
  failures+=("$(sed -n '/The following tests FAILED:/,/^[^[:space:]]/s/^[[:space:]]\+\([0-9]\+ - \)/\1/p' "$log" |
    paste -sd ';' | sed 's/;/; /g')")
}

started=$(date +%s)
# The whole suite on the release build, then again with AddressSanitizer and UndefinedBehaviorSanitizer.
part release cmake --workflow --preset default
part sanitized cmake --workflow --preset sanitize
part fuzzing "$root/scripts/fuzz.sh" 60
part i386 "$root/scripts/test-i386.sh"
part web "$root/scripts/test-web.sh"
part windows "$root/scripts/test-win32.sh"

# The last lines each failed test printed, above the table: ctest shows them where the test
# ended, which is far above the table in a long run.
for log in "$logs"/*.log; do
  awk '/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .*\*\*\*/ { if (name) tail(); name = $0; sub(/ \.+/, " ", name); n = 0; next }
       /^ *([0-9]+\/[0-9]+ Test +#|Start +[0-9]+:)/ { if (name) tail(); name = ""; next }
       /^[0-9]+% tests passed/ { if (name) tail(); name = ""; next }
       name { lines[n++] = $0 }
       END { if (name) tail() }
       function tail(  i) { print "--- " name; for (i = (n > 25 ? n - 25 : 0); i < n; i++) print lines[i] }' "$log"
done

echo
printf '%-10s %-12s %-20s %s\n' part result tests time
status=0
for i in "${!names[@]}"; do
  printf '%-10s %-12s %-20s %dm%02ds\n' "${names[$i]}" "${results[$i]}" "${counts[$i]}" \
    $((times[i] / 60)) $((times[i] % 60))
  [[ ${results[$i]} == passed ]] || status=1
done
for i in "${!names[@]}"; do
  [[ -z ${failures[$i]} ]] || echo "${names[$i]} failed: ${failures[$i]}"
done
elapsed=$(( $(date +%s) - started ))
printf 'all parts in %dm%02ds\n' $((elapsed / 60)) $((elapsed % 60))
echo "tests: $passed_total passed, $failed_total failed"
exit $status
