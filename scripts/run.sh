#!/usr/bin/env bash
# Builds the program (installing what it needs) and runs it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
cd "$root"
cmake --preset run >/dev/null
cmake --build --preset run
exec "$root/build/src/twilk" "$@"
