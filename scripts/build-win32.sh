#!/usr/bin/env bash
# Builds twilk.exe for 32-bit Windows with MinGW-w64 (installing what it needs) and packs it:
#   build-win32/twilk.exe              PE32, GUI, needs only system DLLs
#   build-win32/twilk-1.00-win32.zip   twilk.exe with the README and the picture's credit
# Usage: scripts/build-win32.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-win32}
"$root/scripts/setup-win32.sh"

nice cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -DTWILK_MINGW_ARCH=i686 -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-s \
  -DTWILK_BUILD_TESTS=OFF >/dev/null
nice cmake --build "$build" --parallel 2 --target twilk

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip_name="twilk-$version-win32.zip"
staging="$build/zip"
rm -rf "$staging" "$build/$zip_name"
mkdir -p "$staging"
cp "$build/twilk.exe" "$staging/twilk.exe"
cp "$root/README.md" "$staging/README.md"
cp "$root/assets/README.md" "$staging/CREDITS.md"
(cd "$staging" && TZ=UTC zip -q -X -D "../$zip_name" twilk.exe README.md CREDITS.md)
rm -rf "$staging"
echo "build-win32: $build/twilk.exe and $build/$zip_name"
