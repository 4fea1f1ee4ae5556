#!/usr/bin/env bash
# Exits 0 when this machine's kernel runs 32-bit x86 programs. Some kernels run none at all
# (execve answers ENOEXEC); the smallest i386 program that exits with status 0 tells.
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\10\64\0\0\0\0\0\0\0\0\0\0\0\64\0\40\0\1\0\0\0\0\0\0\0' >"$work/probe"
printf '\1\0\0\0\0\0\0\0\0\200\4\10\0\200\4\10\135\0\0\0\135\0\0\0\5\0\0\0\0\20\0\0' >>"$work/probe"
printf '\270\1\0\0\0\61\333\315\200' >>"$work/probe"
chmod +x "$work/probe"
"$work/probe" 2>/dev/null
