#!/usr/bin/env bash
# Installs the Debian packages that building and running the program needs (scripts/packages/run),
# and those of the further lists named, that are not installed yet. A list is a name in
# scripts/packages/ or a file's path. A second word after a package limits it to machines whose
# kernel runs 32-bit x86 code (i386) or to those that run none (no-i386). A package that an
# installed one provides (npm, which Node.js's own builds carry) counts as installed. apt works
# quietly unless --progress asks to show its progress, for a command a person waits on.
# Usage: scripts/setup.sh [--progress] [LIST ...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

progress=0
if [[ "${1:-}" == --progress ]]; then
  progress=1
  shift
fi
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

provided=" $(dpkg-query -W -f='${db:Status-Status} ${Provides},\n' 2>/dev/null | sed -n 's/^installed //p' |
              sed -e 's/ *([^)]*)//g' -e 's/, */ /g' | tr '\n' ' ') "
missing=()
for name in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true)
  [[ "$status" == installed || "$provided" == *" $name "* ]] || missing+=("$name")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if [[ $progress -eq 1 ]]; then
  "${sudo[@]}" apt-get update
  "${sudo[@]}" apt-get install -y --no-install-recommends -o Dpkg::Progress-Fancy=1 "${missing[@]}"
else
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
