#!/usr/bin/env bash
# Installs what the Windows build and its tests under Wine need: the packages in
# scripts/debian-packages-win32 that are not installed yet, with the i386 architecture for wine32
# where the kernel runs 32-bit code. Safe to run again.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Some kernels run no 32-bit x86 code at all (execve answers ENOEXEC), and wine32 is of no use
# there. The smallest i386 program that exits with status 0 tells.
printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\10\64\0\0\0\0\0\0\0\0\0\0\0\64\0\40\0\1\0\0\0\0\0\0\0' >"$work/probe"
printf '\1\0\0\0\0\0\0\0\0\200\4\10\0\200\4\10\135\0\0\0\135\0\0\0\5\0\0\0\0\20\0\0' >>"$work/probe"
printf '\270\1\0\0\0\61\333\315\200' >>"$work/probe"
chmod +x "$work/probe"
if "$work/probe" 2>/dev/null; then runs=i386; else runs=no-i386; fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
if [[ $runs == i386 && $(dpkg --print-architecture) != i386 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup-win32: adding the i386 architecture"
  "${sudo[@]}" dpkg --add-architecture i386
  # setup.sh runs apt-get update before it installs, and wine32 is missing now for sure.
fi

while read -r name only _; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  [[ -z "$only" || "$only" == "$runs" ]] && echo "$name"
done <"$here/debian-packages-win32" >"$work/packages"
"$here/setup.sh" "$work/packages"
