#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need (scripts/packages/win32), with the
# i386 architecture for wine32 where the kernel runs 32-bit code. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
if "$here/runs-i386.sh" && [[ $(dpkg --print-architecture) != i386 ]] &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup-win32: adding the i386 architecture"
  "${sudo[@]}" dpkg --add-architecture i386
  # setup.sh runs apt-get update before it installs, and wine32 is missing now for sure.
fi
"$here/setup.sh" win32
