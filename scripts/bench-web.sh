#!/usr/bin/env bash
# The page's figures in headless Chromium (docs/PERFORMANCE.md, Browser), each with its target and
# verdict: a run against the same count of bare reads of Date.now() in the worker and against the
# native twilk-render's run (built in Release, timed by the same script), page load to the first
# frame (reloads and fresh profiles, with where a reload's time goes), the size of the code.
# Usage: scripts/bench-web.sh [bench_web.py options, e.g. --runs 3 --loads 14 --fresh 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" web web-test "$root/bench/debian-packages"
cmake --preset web >/dev/null
nice cmake --build --preset web-bench
cmake --preset bench >/dev/null
nice cmake --build --preset bench --target twilk-render
echo "bench-web: load average $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$root/tests/support" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$root/tests/web/bench_web.py" \
  --site "$root/build-web/site-test" --shipped-site "$root/build-web/site" --render "$root/build-bench/src/twilk-render" "$@"
