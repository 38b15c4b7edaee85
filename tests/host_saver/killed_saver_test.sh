#!/usr/bin/env bash
# The saver killed by a signal while its full-screen windows cover the screen,
# as when a library crashes on bytes we could not check: the X server takes the
# windows (and the keyboard grab) with the dead process, so nothing is left
# over the desktop. That holds only while no other process keeps the saver's X
# connection open, which this test also guards.
# Usage: killed_saver_test.sh SAVER (under xvfb-run); exit 77 = skipped.
set -u
saver=$1
skip() { echo "skipped: $*"; exit 77; }
command -v xdotool >/dev/null || skip "xdotool is missing (scripts/install-deps.sh installs it)"

home=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
windows() { xdotool search --onlyvisible --name '^Tessaloom$' 2>/dev/null | wc -l; }

failed=0
for signal in SEGV FPE; do
  HOME="$home" SDL_AUDIODRIVER=dummy "$saver" /s >"$home/saver.log" 2>&1 &
  pid=$!
  # Up and playing: its window is shown and a few seconds pass.
  for _ in $(seq 200); do [ "$(windows)" -gt 0 ] && break; sleep 0.1; done
  if [ "$(windows)" -eq 0 ]; then
    echo "FAILED ($signal): the saver showed no window"; cat "$home/saver.log"; exit 1
  fi
  sleep 2
  kill "-$signal" "$pid"
  wait "$pid"
  echo "killed by SIG$signal: exit status $?"
  pid=
  for _ in $(seq 100); do [ "$(windows)" -eq 0 ] && break; sleep 0.1; done
  if [ "$(windows)" -ne 0 ]; then
    echo "FAILED ($signal): $(windows) window(s) still cover the screen after the saver died"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "2 passed, 0 failed"
exit "$failed"
