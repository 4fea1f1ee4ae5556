#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWILK_BUILD_TESTS=ON >/dev/null
cmake --build "$root/build" --parallel 2
cd "$root/build"
ctest --output-on-failure --parallel 2 --timeout 600
"$root/scripts/test-win32.sh"
