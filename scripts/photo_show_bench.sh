#!/bin/bash
# Measures how a show of large photos starts and how much memory it takes:
#   scripts/photo_show_bench.sh BUILD_DIR SHOW.dds [SECONDS]
# 1. tessaloom-render --bench at 1920 x 1080 (fit): load, first picture,
#    median and longest frame across slide changes, peak memory;
# 2. the saver with the show attached, full screen under Xvfb on one and on
#    two 1920 x 1080 monitors for SECONDS (default 20): its peak memory.
set -euo pipefail

# Inside Xvfb: one saver run of `seconds`, its peak memory.
if [ "${1:-}" = --saver-run ]; then
  saver=$2 monitors=$3 seconds=$4 work=$(dirname "$2")
  export XDG_CONFIG_HOME="$work/config"
  if [ "$monitors" = 2 ]; then
    xrandr --setmonitor Left 1920/508x1080/286+0+0 screen >/dev/null
    xrandr --setmonitor Right 1920/508x1080/286+1920+0 none >/dev/null
  fi
  /usr/bin/time -o "$work/time" -f "%M" timeout -s TERM "$seconds" "$saver" /s >/dev/null 2>"$work/err" || true
  echo "saver, $monitors monitor(s), $seconds s: peak RSS $(tail -1 "$work/time") KB"
  exit 0
fi

build=$(realpath "$1")
show=$(realpath "$2")
seconds=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== render: $show"
/usr/bin/time -f "render peak RSS %M KB" "$build/tools/render/tessaloom-render" "$show" --size 1920x1080 \
  --position 1 --bench 400 --saver "$build/host/tessaloom-saver"

"$build/tools/pack/tessaloom-pack" attach "$show" -o "$work/saver" --saver "$build/host/tessaloom-saver" >/dev/null

xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --saver-run "$work/saver" 1 "$seconds"
xvfb-run -a -s "-screen 0 3840x1080x24" "$0" --saver-run "$work/saver" 2 "$seconds"
