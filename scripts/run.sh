#!/usr/bin/env bash
# Builds the saver (in build/) and plays its built-in demo project full screen
# on this display; a key, a mouse button or moving the mouse ends it. Without a
# display the headless renderer plays the demo and writes pictures of it.
# Usage: scripts/run.sh [extra cmake options...]   (TL_BUILD_DIR overrides build/)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TL_BUILD_DIR:-build}
if [ ! -f "$build_dir/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@"
fi
cmake --build "$build_dir" --target tessaloom-saver tessaloom-render
if [ -n "${DISPLAY:-}" ] && command -v xset >/dev/null && xset q >/dev/null 2>&1; then
  exec "$build_dir/host/tessaloom-saver" /s
fi
# No display: pictures of each slide of the demo (they change every 18 s).
out="$build_dir/demo-pictures"
"$build_dir/tools/render/tessaloom-render" --saver "$build_dir/host/tessaloom-saver" \
  --size 1280x720 --at 1,8,17,20,28,40,46,54 -o "$out" >/dev/null
echo "No display here: the demo was rendered to pictures in $out/"
ls "$out"
