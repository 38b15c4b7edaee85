#!/usr/bin/env bash
# Installs every package needed to build and test Tessaloom on Debian 12.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev   # libFuzzer and the clang sanitizer runtimes
  libpng-dev libjpeg-dev libgif-dev   # picture decoding
  libepoxy-dev libegl-dev libgl-dev mesa-utils libegl-mesa0 libgl1-mesa-dri   # OpenGL through EGL (llvmpipe without a GPU)
  libgtk-3-dev xvfb xauth fonts-dejavu-core   # settings dialogs, and a virtual display to test them
  libsdl2-dev   # the device's window back end and its off-screen fallback
  libsdl2-mixer-dev   # sound layers and background music
  libvorbis-dev libogg-dev   # the tests make Ogg Vorbis files with the reference encoder and play them back
  zlib1g-dev   # compressed DirectX .x meshes
  nlohmann-json3-dev   # the project packer's descriptions
  groff-base   # the install test checks the manual pages
  libxml2-utils   # xmllint: the test of the description xscreensaver reads
  libxrandr-dev libxi-dev libpango1.0-dev libcairo2-dev xdotool x11-xserver-utils xscreensaver dbus-daemon   # the saver host: monitors, input during long frames, error box; input, monitor, xscreensaver and sleep-signal tests
)

if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
