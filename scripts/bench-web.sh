#!/usr/bin/env bash
# The page's figures in headless Chromium (docs/PERFORMANCE.md, Browser), each with its target and
# verdict: a run against the same count of bare reads of Date.now() in the worker and against the
# native twilk-render's run (built in Release, timed by the same script), page load to the first
# frame (reloads and fresh profiles, with where a reload's time goes) and against the least page
# (an <img> of the same picture, loaded in turn with the page), the size of the code. Then
# Lighthouse's scores for the shipped page on its desktop and mobile presets; Lighthouse comes from
# npm into build-web/tools, its reports go to build-web/lighthouse; its scores move from run to run,
# three runs of each preset unless told.
# Usage: scripts/bench-web.sh [--no-lighthouse | --lighthouse-runs=N] [bench_web.py options, e.g.
#        --runs 3 --loads 14 --fresh 3]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
lighthouse=1
lighthouse_runs=3
options=()
for argument in "$@"; do
  case "$argument" in
    --no-lighthouse) lighthouse=0 ;;
    --lighthouse-runs=*) lighthouse_runs=${argument#*=} ;;
    *) options+=("$argument") ;;
  esac
done
[[ "$lighthouse_runs" =~ ^[1-9][0-9]*$ ]] || { echo "bench-web: --lighthouse-runs takes a count: $lighthouse_runs" >&2; exit 2; }
"$root/scripts/setup.sh" web web-test "$root/bench/debian-packages"
cmake --preset web >/dev/null
nice cmake --build --preset web-bench
cmake --preset bench >/dev/null
nice cmake --build --preset bench --target twilk-render
tools="$root/build-web/tools"
if [[ $lighthouse -eq 1 && ! -x "$tools/node_modules/.bin/lighthouse" ]]; then
  echo "bench-web: fetching Lighthouse with npm into $tools"
  npm install --prefix "$tools" --no-audit --no-fund --no-save --loglevel=error lighthouse@12
fi
echo "bench-web: load average $(cut -d' ' -f1-3 /proc/loadavg)"
export PYTHONPATH="$root/tests/support" PYTHONDONTWRITEBYTECODE=1
/usr/bin/python3 "$root/tests/web/bench_web.py" --site "$root/build-web/site-test" --shipped-site "$root/build-web/site" \
  --render "$root/build-bench/src/twilk-render" ${options[@]+"${options[@]}"}
if [[ $lighthouse -eq 1 ]]; then
  echo "bench-web: load average $(cut -d' ' -f1-3 /proc/loadavg)"
  /usr/bin/python3 "$root/tests/web/lighthouse_web.py" --site "$root/build-web/site" \
    --lighthouse "$tools/node_modules/.bin/lighthouse" --runs "$lighthouse_runs" \
    --reports "$root/build-web/lighthouse"
fi
