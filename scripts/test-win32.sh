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
echo "test-win32: tests built for $arch in $root/build-win32-tests-$arch"
cd "$root"
nice cmake --workflow --preset "win32-tests-$arch"
echo "test-win32: done in $(( $(date +%s) - started )) s"
