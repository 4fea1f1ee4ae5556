#!/usr/bin/env bash
# The page's tests: the core's unit tests compiled to WebAssembly and run under node (the page
# computes a run exactly as the native build does), then the page itself in headless Chromium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web -DTWILK_BUILD_TESTS=ON >/dev/null
nice cmake --build --preset web --parallel 2
ctest --preset web --parallel 2 --timeout 900 -E '^web_browser$'
# One browser at a time: the tests time runs against each other.
ctest --preset web --timeout 900 -R '^web_browser$'
