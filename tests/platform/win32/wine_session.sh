#!/usr/bin/env bash
# The Wine session the Windows unit tests run in: an Xvfb display and a wineserver that stays up
# between the tests, so that each test starts quickly and leaves no helper process behind.
# Usage: wine_session.sh start|stop STATE_DIR WINE_RUN
# Everything started here writes to STATE_DIR/session.log, not to the caller's output: ctest
# waits for whoever still holds a test's output to let go of it.
set -euo pipefail
action=$1
state=$2
wine_run=$3
mkdir -p "$state"
log="$state/session.log"
trap 'echo "wine_session.sh $action failed; the end of $log:" >&2; tail -n 20 "$log" >&2' ERR

stop() {
  "$wine_run" --server -k >>"$log" 2>&1 || true
  if [[ -f "$state/xvfb.pid" ]]; then
    kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
    rm -f "$state/xvfb.pid" "$state/display"
  fi
}

case "$action" in
  start)
    stop
    rm -f "$state/display.new"
    setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset \
      3>"$state/display.new" </dev/null >>"$log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    for _ in $(seq 300); do
      grep -q '^[0-9][0-9]*$' "$state/display.new" 2>/dev/null && break
      sleep 0.1
    done
    number=$(head -n1 "$state/display.new")
    [[ -n "$number" ]] || { echo "Xvfb did not start; see $log" >&2; exit 1; }
    echo ":$number" >"$state/display"
    # A persistent server keeps Wine's own service processes up between the tests. It needs the
    # prefix's directory; wineboot fills it in.
    mkdir -p "$state/prefix"
    "$wine_run" --server -p </dev/null >>"$log" 2>&1
    started=$(date +%s)
    "$wine_run" wineboot -i </dev/null >>"$log" 2>&1
    echo "Wine session on :$number, prefix ready in $(( $(date +%s) - started )) s"
    ;;
  stop)
    stop
    ;;
  *)
    echo "usage: $0 start|stop STATE_DIR WINE_RUN" >&2
    exit 2
    ;;
esac
