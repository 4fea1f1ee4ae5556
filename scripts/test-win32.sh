#!/usr/bin/env bash
# The Windows part of the test command: builds twilk.exe and its zip (scripts/build-win32.sh),
# then a test build whose unit tests and twilk.exe run under Wine, and checks the release.
# On a kernel that runs no 32-bit x86 code, Wine runs only 64-bit programs: the test build is
# then a 64-bit one of the same sources, while the release executable is still checked as built.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
started=$(date +%s)

"$root/scripts/build-win32.sh"

if [[ -x /usr/lib/wine/wine ]] && /usr/lib/wine/wine --version >/dev/null 2>&1; then
  arch=i686
else
  arch=x86_64
fi
build="$root/build-win32-tests-$arch"
echo "test-win32: tests built for $arch in $build"
nice cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw32.cmake" \
  -DTWILK_MINGW_ARCH="$arch" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWILK_BUILD_TESTS=OFF \
  -DTWILK_WIN32_TESTS=ON -DTWILK_WIN32_RELEASE_DIR="$root/build-win32" >/dev/null
nice cmake --build "$build" --parallel 2
ctest --test-dir "$build/tests/platform/win32" --output-on-failure --parallel 2 --timeout 900
echo "test-win32: done in $(( $(date +%s) - started )) s"
