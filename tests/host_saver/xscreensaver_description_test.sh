#!/usr/bin/env bash
# The saver's description for xscreensaver's settings follows the conventions
# of the descriptions xscreensaver ships, and every argument it makes the
# daemon pass is one the saver takes. The same checks, less what only an
# OpenGL program needs, hold for nearly all the descriptions xscreensaver ships
# (when they are installed), so that the checks stay the conventions.
# Usage: xscreensaver_description_test.sh DESCRIPTION SAVER [SHIPPED-FOLDER]
set -u
description=$1
saver=$2
shipped=${3:-}
command -v xmllint >/dev/null || { echo "skipped: xmllint is missing (scripts/install-deps.sh installs it)"; exit 77; }
failed=0
fail() { echo "FAILED: $*"; failed=1; }
xpath() { xmllint --xpath "$2" "$1" 2>/dev/null; }

# check FILE PROGRAM GL: the conventions every description keeps; GL (yes or
# no) whether it must say that the program draws with OpenGL.
check() {
  local file=$1 program=$2 gl=$3
  xmllint --noout "$file" || { fail "$file is not well-formed XML"; return; }
  head -n 1 "$file" | grep -q '^<?xml version="1.0" encoding="ISO-8859-1"?>$' ||
    fail "$file: the first line is not the XML declaration the shipped files have"
  [ "$(xpath "$file" 'name(/*)')" = screensaver ] || fail "$file: the root is not <screensaver>"
  [ "$(xpath "$file" 'string(/screensaver/@name)')" = "$program" ] || fail "$file: name is not the program's, $program"
  [ -n "$(xpath "$file" 'string(/screensaver/@_label)')" ] || fail "$file: no _label"
  [ "$(xpath "$file" 'count(/screensaver/command)')" -ge 1 ] || fail "$file: no <command>"
  [ "$(xpath "$file" 'string(/screensaver/command[1]/@arg)')" = --root ] || fail "$file: the first command is not --root"
  [ "$(xpath "$file" 'count(/screensaver/_description)')" = 1 ] || fail "$file: not one <_description>"
  xpath "$file" 'string(/screensaver/_description)' | grep -Eq '^Written by [^;]+; [12][0-9]{3}\.$' ||
    fail "$file: the description has no line \"Written by ...; YEAR.\""
  if [ "$gl" = yes ]; then
    [ "$(xpath "$file" 'string(/screensaver/@gl)')" = yes ] || fail "$file: no gl=\"yes\" for an OpenGL program"
  fi
  # Options carry ids and the arguments they set.
  local options unnamed
  options=$(xpath "$file" 'count(//number|//boolean|//select|//string|//file)')
  unnamed=$(xpath "$file" 'count((//number|//boolean|//select|//string|//file)[not(@id)])')
  [ "${unnamed:-0}" = 0 ] || fail "$file: $unnamed of its $options options have no id"
}

check "$description" tessaloom-saver yes
# Most shipped descriptions offer the settings' update check; ours does too.
[ "$(xpath "$description" 'count(/screensaver/xscreensaver-updater)')" = 1 ] ||
  fail "$description: no <xscreensaver-updater />"

# Every argument the description can make the daemon pass is the saver's:
# beside --root, without xscreensaver's window, the saver refuses the line as
# xscreensaver's own, never for an unknown option or a wrong value.
arguments=$(xmllint --xpath '//@arg|//@arg-set|//@arg-unset' "$description" 2>/dev/null |
  sed -E 's/^ *[a-z-]+="([^"]*)"$/\1/')
[ -n "$arguments" ] || fail "the description passes no argument"
while IFS= read -r argument; do
  [ -n "$argument" ] || continue
  # shellcheck disable=SC2086  # an argument may be a switch and its value
  said=$(env -u XSCREENSAVER_WINDOW -u DISPLAY "$saver" --root ${argument//%/1} 2>&1)
  status=$?
  [ "$status" -eq 1 ] && [[ "$said" == *"XSCREENSAVER_WINDOW"* ]] ||
    fail "the saver does not take the description's \"$argument\" as xscreensaver's (status $status: $said)"
done <<<"$arguments"

if [ -n "$shipped" ] && [ -d "$shipped" ]; then
  # A few shipped descriptions stray from their own conventions (an older XML
  # declaration, a missing author line); the checks must hold for nine in ten.
  count=0
  strays=0
  for file in "$shipped"/*.xml; do
    [ -f "$file" ] || continue
    said=$(check "$file" "$(basename "$file" .xml)" "$([ "$(xpath "$file" 'string(/screensaver/@gl)')" = yes ] && echo yes || echo no)")
    if [ -n "$said" ]; then
      echo "${said//FAILED: /stray: }"
      strays=$((strays + 1))
    fi
    count=$((count + 1))
  done
  if [ $((strays * 10)) -gt "$count" ]; then
    fail "$strays of the $count descriptions in $shipped break the checks: the checks are not their conventions"
  else
    echo "the checks hold for $((count - strays)) of the $count descriptions in $shipped"
  fi
fi

[ "$failed" -eq 0 ] && echo "the description keeps xscreensaver's conventions"
exit "$failed"
