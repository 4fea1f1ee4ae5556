#!/usr/bin/env bash
# A test's packages as a guest's: installs with apt and later takes back exactly what that one
# transaction brought, while anyone else may install or remove packages on the machine meanwhile.
# Comparing the whole package list before and after would take a stranger's new package for the
# test's own; instead apt itself names what each transaction does, to a hook of ours that runs
# under apt's lock before dpkg touches anything:
#   - an install records the packages it adds, and refuses (apt then does nothing) if it would
#     change, upgrade or remove one that is there already: that could not be put back;
#   - a removal refuses if apt would take anything beyond what it was asked to, such as a package
#     another process installed meanwhile that depends on ours.
# A dependency the install brought goes again only while nothing installed depends on it and
# nobody has asked for it since (apt's own reckoning of what may be removed automatically).
#
# Usage: apt_guest.sh install STATE_DIR APT_GET_INSTALL_ARGUMENT...
#        apt_guest.sh remove STATE_DIR [PACKAGE...]
# STATE_DIR is an empty folder of the caller's (no blanks in its path) that holds the record
# between the two; PACKAGE names what the install was asked for. Needs root.
set -euo pipefail

apt_get() {
  DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=600 "$@"
}

# The hook runs by its path, copied into the state folder: apt picks a hook's options by the
# command's first word, which must therefore hold no blank.
with_hook() {
  local state=$1 mode=$2 && shift 2
  local hook="$state/hook"
  install -m 755 "${BASH_SOURCE[0]}" "$hook"
  apt_get -o "DPkg::Tools::Options::$hook::Version=3" -o "DPkg::Pre-Install-Pkgs::=$hook $mode $state" "$@"
}

status_of() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || echo not-installed; }
status_before() { awk -v package="$2" '$1 == package { print $2 }' "$1/added"; }
# Whether FILE has a line that starts with the word PACKAGE (names hold "+" and ".": no patterns).
listed() { [[ -f $1 ]] && awk -v package="$2" '$1 == package { found = 1 } END { exit !found }' "$1"; }

# The hook: reads apt's account of the transaction (version 3: the configuration, a blank line,
# then "name old-version old-arch old-multiarch < new-version new-arch new-multiarch action").
hook() {
  local mode=$1 state=$2
  local name old old_arch new_arch action refused=0
  while IFS= read -r line && [[ -n $line ]]; do :; done  # VERSION 3 and the configuration
  while read -r name old old_arch _ _ _ new_arch _ action; do
    case $mode in
      plan-install)
        if [[ $old != - && $action != '**CONFIGURE**' ]]; then
          echo "apt_guest: refusing, the install would change $name:$old_arch $old, which was there before" >&2
          refused=1
        elif [[ $old == - ]] && ! listed "$state/added" "$name:$new_arch"; then
          # How it was before: a package removed with its configuration kept is removed again, not purged.
          echo "$name:$new_arch $(status_of "$name:$new_arch")" >>"$state/added"
        fi
        ;;
      plan-remove)
        if [[ $action == '**REMOVE**' ]] && ! listed "$state/removing" "$name:$old_arch"; then
          echo "apt_guest: refusing, the removal would take $name:$old_arch too, which this install did not bring" >&2
          refused=1
        elif [[ $action != '**REMOVE**' && $action != '**CONFIGURE**' ]]; then
          echo "apt_guest: refusing, the removal would install $name" >&2
          refused=1
        fi
        ;;
    esac
  done
  return $refused
}

# Removes these packages (name:arch, each in $state/added) and nothing else, purging those that
# were not known to dpkg before the install.
remove_exactly() {
  local state=$1 && shift
  local package purge=() remove=()
  [[ $# -gt 0 ]] || return 0
  printf '%s\n' "$@" >"$state/removing"
  for package in "$@"; do
    if [[ $(status_before "$state" "$package") == config-files ]]; then remove+=("$package"); else purge+=("$package"); fi
  done
  [[ ${#purge[@]} -eq 0 ]] || with_hook "$state" plan-remove purge "${purge[@]}"
  [[ ${#remove[@]} -eq 0 ]] || with_hook "$state" plan-remove remove "${remove[@]}"
  for package in "$@"; do
    [[ $(status_of "$package") == "$(status_before "$state" "$package")" ]] ||
      { echo "apt_guest: $package is still $(status_of "$package")" >&2; return 1; }
  done
}

# The packages of the install that apt would now remove as no longer needed. Recommends and
# Suggests do not count: the install did not bring packages for those.
orphans() {
  local state=$1 native package name
  native=$(dpkg --print-architecture)
  declare -A removable=()
  while read -r name; do
    [[ $name == *:* ]] || name="$name:$native"
    removable[$name]=1
  done < <(apt-get -s -o APT::AutoRemove::RecommendsImportant=false -o APT::AutoRemove::SuggestsImportant=false \
             autoremove 2>/dev/null | sed -n 's/^Remv \([^ ]*\) .*/\1/p')
  while read -r package _; do
    name=${package%:all}
    [[ $name == "$package" ]] || name="$name:$native"
    [[ -z ${removable[$name]:-} ]] || echo "$package"
  done <"$state/added"
}

command=${1:-} state=${2:-}
[[ -n $command && -d $state && $state != *[[:space:]]* ]] || {
  sed -n '/^# Usage:/,/^# STATE_DIR/p' "${BASH_SOURCE[0]}" >&2
  exit 2
}
shift 2
case $command in
  plan-install | plan-remove) hook "$command" "$state" ;;
  install)
    touch "$state/added"
    with_hook "$state" plan-install install --no-remove "$@"
    ;;
  remove)
    touch "$state/added"  # the install may not have got as far as apt
    # What was asked for first, then what that leaves unneeded.
    asked=()
    for name in "$@"; do
      mapfile -t -O ${#asked[@]} asked < <(awk -v name="$name" '$1 == name || index($1, name ":") == 1 { print $1 }' "$state/added")
    done
    still=()
    for package in "${asked[@]}"; do
      if [[ $(status_of "$package") == installed ]]; then still+=("$package"); fi
    done
    remove_exactly "$state" "${still[@]}"
    mapfile -t unneeded < <(orphans "$state")
    remove_exactly "$state" "${unneeded[@]}"
    ;;
  *) echo "apt_guest: no command $command" >&2; exit 2 ;;
esac
