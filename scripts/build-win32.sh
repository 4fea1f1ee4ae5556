#!/usr/bin/env bash
# Builds twilk.exe for 32-bit Windows with MinGW-w64 (installing what it needs) and packs it:
#   build-win32/twilk.exe              PE32, GUI, needs only system DLLs
#   build-win32/twilk-1.00-win32.zip   twilk.exe with the README and the picture's credit
# (the workflow preset win32: configure, build, and CPack's zip)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-win32"
"$root/scripts/setup-win32.sh"

cd "$root"
nice cmake --workflow --preset win32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
echo "build-win32: $build/twilk.exe and $build/twilk-$version-win32.zip"
