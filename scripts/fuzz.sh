#!/usr/bin/env bash
# Builds the forms loop's fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz/ and runs it for a bounded time on a scratch copy of tests/fuzz/corpus.
# Usage: scripts/fuzz.sh [SECONDS] [--keep]
#   SECONDS  how long to fuzz (default 60)
#   --keep   merge the new inputs that reach new code back into tests/fuzz/corpus
# Exits non-zero on a crash, a sanitizer report, a broken invariant or a hang; the input that
# did it is left in build-fuzz/crashes/ and can be replayed with
#   build-fuzz/form_events_fuzzer build-fuzz/crashes/<file>
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

seconds=60
keep=false
for arg in "$@"; do
  case "$arg" in
    --keep) keep=true ;;
    ''|*[!0-9]*) echo "usage: $0 [SECONDS] [--keep]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done

"$root/scripts/setup.sh" fuzz

build="$root/build-fuzz"
corpus="$root/tests/fuzz/corpus"
cd "$root"
cmake --preset fuzz >/dev/null
nice cmake --build --preset fuzz >/dev/null

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$corpus"/* "$scratch"/
mkdir -p "$build/crashes"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"

log="$build/fuzz.log"
status=0
nice "$build/form_events_fuzzer" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=1024 -print_final_stats=1 -artifact_prefix="$build/crashes/" "$scratch" >"$log" 2>&1 || status=$?

if [[ $status -ne 0 ]]; then
  tail -n 80 "$log" >&2
  echo "fuzz: FAILED (exit $status); the reproducer is in $build/crashes/, the whole log in $log" >&2
  exit 1
fi

# libFuzzer's closing lines: executions, time, speed, memory.
grep -E '^(Done [0-9]+ runs|stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb))' "$log"
echo "fuzz: corpus $(find "$corpus" -type f | wc -l) files, $(cat "$corpus"/* | wc -c) bytes; the scratch copy grew to $(find "$scratch" -type f | wc -l) files"

if $keep; then
  # Only inputs that reach code the corpus does not: hit counts would keep hundreds more.
  nice "$build/form_events_fuzzer" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
    "$corpus" "$scratch" >"$build/merge.log" 2>&1 || { tail -n 40 "$build/merge.log" >&2; exit 1; }
  echo "fuzz: corpus now $(find "$corpus" -type f | wc -l) files, $(cat "$corpus"/* | wc -c) bytes"
fi
