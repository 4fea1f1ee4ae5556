#!/usr/bin/env bash
# The Debian package, end to end on this machine: cpack builds it, lintian finds nothing above
# "info", apt installs it with what it depends on, the installed programs run, and removing it
# takes its files away again, with the packages its install brought that nothing else needs.
# Nothing else on the machine is touched, whatever other processes install or remove meanwhile
# (tests/desktop/apt_guest.sh).
#
# Usage: deb_test.sh BUILD_DIR VERSION [COMMAND...]
# COMMAND, if given, runs while the package is installed, between the checks of the installed
# programs and the removal.
# Exits 77 (skipped) unless run as root, or when a twilk package is installed already: that one
# is someone's, and this test would replace and then remove it.
set -euo pipefail
build=$1
version=$2
step=("${@:3}")
guest=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/apt_guest.sh

if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: installs a package into the system, which needs root"
  exit 77
fi
installed() { [[ $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) == installed ]]; }

# One at a time on this machine, whichever build tree runs it.
exec 9>/var/lock/twilk-deb-test.lock
flock 9

if installed twilk; then
  echo "skipped: a twilk package is installed already; not touching it"
  exit 77
fi

work=$(mktemp -d)
mkdir "$work/apt"
cleanup() {
  # Whatever happened, take back what this test put on the machine.
  if installed twilk; then "$guest" remove "$work/apt" twilk >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log" >&2
  fail "cpack could not build the package"
}
debs=("$work"/twilk_"$version"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one twilk_${version}_*.deb, found: ${debs[*]}"
deb=${debs[0]}
echo "== $(basename "$deb"), $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends

echo "== lintian"
lintian --fail-on error,warning --display-info "$deb" || fail "lintian reports errors or warnings"

echo "== apt-get install $deb"
"$guest" install "$work/apt" --no-install-recommends "$deb" >"$work/install.log" 2>&1 || {
  cat "$work/install.log" >&2
  fail "apt-get install"
}
echo "newly installed: $(cut -d' ' -f1 "$work/apt/added" | tr '\n' ' ')"
installed twilk || fail "twilk is not installed"
mapfile -t files < <(dpkg -L twilk | while read -r path; do [[ -f $path ]] && echo "$path"; done)
printf '  %s\n' "${files[@]}"

[[ $(command -v twilk) == /usr/bin/twilk ]] || fail "twilk is not /usr/bin/twilk"
# A twilk that ignored --version would open its window and wait: hence the time limits.
twilk_version=$(timeout 60 twilk --version) || fail "twilk --version"
[[ $twilk_version == "TWILK $version" ]] || fail "twilk --version printed '$twilk_version'"
[[ $(timeout 60 twilk-render --version) == "TWILK $version" ]] || fail "twilk-render --version"
summary=$(timeout 120 twilk-render --size 40x30 --clock 0) || fail "twilk-render --size 40x30 --clock 0"
[[ $summary == "cycles=14 reseeds=2799987 last_radius=28" ]] || fail "twilk-render printed '$summary'"
echo "twilk --version: $twilk_version; twilk-render: $summary"
# A compositor's socket that nothing listens on, and no X display: the installed Wayland port itself
# says that the compositor does not answer, so the program found its module.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$work/wayland-0"
wayland=$(env -u DISPLAY -u WAYLAND_SOCKET XDG_RUNTIME_DIR="$work" WAYLAND_DISPLAY=wayland-0 timeout 60 twilk 2>&1) &&
  fail "twilk started without a compositor or a display"
[[ $wayland == *"Cannot connect to the Wayland compositor 'wayland-0': Connection refused"* ]] ||
  fail "twilk on a compositor's socket said: $wayland"

if [[ ${#step[@]} -gt 0 ]]; then
  echo "== ${step[*]}"
  "${step[@]}" || fail "${step[*]}"
fi

echo "== apt-get remove twilk, and what it brought"
"$guest" remove "$work/apt" twilk >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log" >&2
  fail "apt-get remove"
}
[[ -z $(dpkg-query -W -f='${db:Status-Status}' twilk 2>/dev/null | grep -v not-installed) ]] ||
  fail "twilk is still known to dpkg: $(dpkg-query -W -f='${db:Status-Status}' twilk)"
for path in "${files[@]}"; do
  [[ ! -e $path ]] || fail "$path is still there"
done
echo "removed: ${#files[@]} files gone"
