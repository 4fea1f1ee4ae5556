#!/usr/bin/env bash
# Builds everything (installing what it needs) and runs every test.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" test

# The whole suite on the release build, then again with AddressSanitizer and UndefinedBehaviorSanitizer.
cmake --workflow --preset default
cmake --workflow --preset sanitize
"$root/scripts/fuzz.sh" 60
"$root/scripts/test-i386.sh"
"$root/scripts/test-web.sh"
"$root/scripts/test-win32.sh"
