#!/usr/bin/env bash
# Builds the program (installing what it needs) and runs it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWILK_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build" --parallel 2 --target twilk
exec "$root/build/src/twilk" "$@"
