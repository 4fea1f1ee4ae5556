#!/usr/bin/env bash
# The page's figures in headless Chromium (docs/PERFORMANCE.md, Browser): a run against the same
# count of bare clock reads in the worker, page load to the first frame, the size of the code.
# Usage: scripts/bench-web.sh [bench_web.py options, e.g. --runs 3 --loads 15]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" web
cmake --preset web >/dev/null
nice cmake --build --preset web-bench
echo "bench-web: load average $(cut -d' ' -f1-3 /proc/loadavg)"
PYTHONPATH="$root/tests/support" PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 "$root/tests/web/bench_web.py" --site "$root/build-web/site-test" --shipped-site "$root/build-web/site" "$@"
