#!/usr/bin/env bash
# The page's tests: the core's unit tests compiled to WebAssembly and run under node (the page
# computes a run exactly as the native build does), then the page itself in headless Chromium.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" web web-test
nice cmake --workflow --preset web
