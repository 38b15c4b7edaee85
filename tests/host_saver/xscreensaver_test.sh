#!/usr/bin/env bash
# The saver under the real xscreensaver daemon on a virtual display: the
# daemon starts it in its own window with XSCREENSAVER_WINDOW set, the saver
# draws there at full size, and ends when the daemon deactivates it (by a
# signal), also in the middle of a frame that lasts a minute. The daemon
# refuses to run as root, so it runs as "nobody".
# Usage: xscreensaver_test.sh PROBE (under xvfb-run); exit 77 = skipped.
set -u
probe=$1
skip() { echo "skipped: $*"; exit 77; }
log=probe.log
scenario=
fail() { echo "FAILED: $*"; [ -f "$home/$log" ] && grep -v '^render\|^frame' "$home/$log"; exit 1; }

command -v xscreensaver >/dev/null && command -v xscreensaver-command >/dev/null ||
  skip "xscreensaver is missing (scripts/install-deps.sh installs it)"
[ "$(id -u)" -eq 0 ] || skip "switching to an unprivileged user needs root"
id nobody >/dev/null 2>&1 || skip "no user 'nobody'"
command -v xhost >/dev/null || skip "xhost is missing"

home=$(mktemp -d)
daemon=
as_nobody() {
  runuser -u nobody -- env HOME="$home" DISPLAY="$DISPLAY" TL_PROBE="$scenario" TL_PROBE_LOG="$home/$log" \
    TL_PROBE_DIR="$home" "$@"
}
cleanup() {
  # The daemon ends the programs it started.
  [ -n "$daemon" ] && as_nobody xscreensaver-command -exit >/dev/null 2>&1
  [ -n "$daemon" ] && kill "$daemon" 2>/dev/null
  rm -rf "$home"
}
trap cleanup EXIT
chmod 755 "$home"
# A copy the user can reach whatever the build folder's permissions (the
# saver's resources travel inside it).
cp "$probe" "$home/tessaloom-saver-probe"
probe="$home/tessaloom-saver-probe"
# The program list: one program, always this one, marked as OpenGL as docs/saver.md
# says to add it; no locking or fading.
cat > "$home/.xscreensaver" <<CONFIG
timeout:	0:30:00
mode:		one
selected:	0
lock:		False
splash:		False
fade:		False
unfade:		False
programs:	GL: "Tessaloom" $probe -root \n
CONFIG
chown -R nobody:nogroup "$home"
xhost +si:localuser:nobody >/dev/null

start_daemon() {
  as_nobody xscreensaver -no-splash > "$home/daemon.log" 2>&1 &
  daemon=$!
  for _ in $(seq 100); do as_nobody xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.2; done
  as_nobody xscreensaver-command -activate >/dev/null || fail "the daemon did not take the activation"
}

start_daemon

for _ in $(seq 300); do grep -q '^frame 10 ' "$home/probe.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^frame 10 ' "$home/probe.log" || fail "the saver drew no frames under the daemon"
grep -q '^initialized mode 1 error 0$' "$home/probe.log" || fail "the saver did not play in xscreensaver's window"
screen=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2 }')
size=$(awk '/^readback 0 / { print $3 "x" $4 }' "$home/probe.log")
[ -z "$screen" ] || [ "$size" = "$screen" ] || fail "drawn at $size, not at the screen's $screen"
grep -q '^final-shutdown$' "$home/probe.log" && fail "the saver ended before it was deactivated"

as_nobody xscreensaver-command -deactivate >/dev/null || fail "the daemon did not take the deactivation"
for _ in $(seq 100); do grep -q '^final-shutdown$' "$home/probe.log" && break; sleep 0.1; done
grep -q '^final-shutdown$' "$home/probe.log" || fail "the saver did not shut down when the daemon ended it"

# Again with a frame that lasts a minute: the daemon's signal ends the saver
# all the same, within seconds (ending at all is what counts; the bound is generous).
as_nobody xscreensaver-command -exit >/dev/null 2>&1
wait "$daemon"
daemon=
log=stall.log
scenario=stall
start_daemon
for _ in $(seq 300); do grep -q '^stall$' "$home/$log" 2>/dev/null && break; sleep 0.1; done
grep -q '^stall$' "$home/$log" || fail "the saver did not reach its long frame under the daemon"
pid=$(awk '/^pid / { print $2 }' "$home/$log")
# Ended: gone, or a zombie that whoever inherited it has yet to reap.
running() { [ -r "/proc/$pid/stat" ] && [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ]; }
[ -n "$pid" ] && running || fail "the saver is not running"
started=$(date +%s%N)
as_nobody xscreensaver-command -deactivate >/dev/null || fail "the daemon did not take the deactivation"
for _ in $(seq 50); do running || break; sleep 0.05; done
running && fail "the saver still ran 5 s after the daemon ended it in a long frame"
echo "ended $(( ($(date +%s%N) - started) / 1000000 )) ms after the deactivation, in a long frame"
echo "2 passed, 0 failed"
