#!/usr/bin/env bash
# Installs the Debian packages that building and running the program needs (scripts/packages/run),
# and those of the further lists named, that are not installed yet. A list is a name in
# scripts/packages/ or a file's path. A second word after a package limits it to machines whose
# kernel runs 32-bit x86 code (i386) or to those that run none (no-i386).
# Usage: scripts/setup.sh [LIST ...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/packages/run")
for list in "$@"; do
  if [[ -f "$list" ]]; then lists+=("$list"); else lists+=("$here/packages/$list"); fi
done
if "$here/runs-i386.sh"; then kernel=i386; else kernel=no-i386; fi

wanted=()
for list in "${lists[@]}"; do
  [[ -f "$list" ]] || { echo "setup: no package list $list" >&2; exit 1; }
  while read -r name only _; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    [[ -z "$only" || "$only" == "$kernel" ]] && wanted+=("$name")
  done <"$list"
done

missing=()
for name in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
  [[ "$status" == installed ]] || missing+=("$name")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
