#!/usr/bin/env bash
# The package test beside someone else's apt: while twilk is installed, another apt process
# installs a small package that was not there, and once the package test has removed twilk again
# that package must still be installed. This test then removes it again, with whatever its
# install brought, so that the machine is as it was.
#
# Usage: deb_neighbour_test.sh BUILD_DIR VERSION
# Exits 77 (skipped) unless run as root, when the neighbour package (sl, a tiny one) is installed
# already or apt has no version of it to install, or when the package test skips.
set -euo pipefail
build=$1
version=$2
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")
neighbour=sl

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installs packages into the system, which needs root"
  exit 77
fi
status() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed; }
if [[ $(status "$neighbour") == installed ]]; then
  echo "skipped: $neighbour is installed already; not touching it"
  exit 77
fi
candidate=$(apt-cache policy "$neighbour" | sed -n 's/^ *Candidate: //p')
if [[ -z $candidate || $candidate == "(none)" ]]; then
  echo "skipped: apt has no version of $neighbour to install"
  exit 77
fi

state=$(mktemp -d)
cleanup() {
  "$here/apt_guest.sh" remove "$state" "$neighbour" || echo "FAIL: could not remove $neighbour again" >&2
  rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

"$here/deb_test.sh" "$build" "$version" "$here/apt_guest.sh" install "$state" "$neighbour" || exit $?
[[ $(status "$neighbour") == installed ]] || {
  echo "FAIL: $neighbour, installed by another process while twilk was, is $(status "$neighbour") now" >&2
  exit 1
}
echo "$neighbour is still installed"
