#!/usr/bin/env bash
# The core's unit tests built for 32-bit x86 Linux: run as they are where the kernel runs 32-bit
# code, through qemu's user-mode emulator where it does not. They show that a 32-bit build of the
# core computes a run exactly as the 64-bit one does.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/setup.sh" i386

emulator=
if ! "$root/scripts/runs-i386.sh"; then emulator=$(command -v qemu-i386); fi
echo "test-i386: ${emulator:-natively}"
TWILK_I386_EMULATOR="$emulator" nice cmake --workflow --preset i386
