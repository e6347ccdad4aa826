#!/usr/bin/env bash
# Installs the Debian packages Farnwerk needs, only when missing.
#   tools/setup.sh run    what building and running the programs needs
#   tools/setup.sh test   that, and what the tests, benchmarks and window tests need (the default)
#   tools/setup.sh web    what the browser build and its test need (tools/web.sh)
# Add a package to the list of the mode that needs it; "test" always includes "run".
set -euo pipefail
mode=${1:-test}

# Building and running: compiler and CMake, SDL2, libpng, zlib, expat (flame files), the Hershey
# fonts, FFmpeg's libraries (films as .mp4 and .webm).
run_pkgs=(build-essential cmake pkg-config libsdl2-dev libpng-dev zlib1g-dev libexpat1-dev
          hershey-fonts-data libavcodec-dev libavformat-dev libswscale-dev libavutil-dev)
# Tests only: GoogleTest, Google Benchmark, and for the window tests Xvfb, xdotool, xdpyinfo
# (x11-utils) and ImageMagick; flam3-render (flam3-utils) for the flame files' agreement test;
# clang with its libFuzzer runtime (libclang-rt-14-dev) for the fuzz targets.
test_pkgs=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool x11-utils imagemagick flam3-utils
           clang libclang-rt-14-dev)

# The browser build: emscripten, dpkg-dev to unpack Debian's sources of zlib, libpng and expat,
# Chromium for the browser test.
web_pkgs=(build-essential cmake dpkg-dev emscripten chromium)

case $mode in
  run) pkgs=("${run_pkgs[@]}") ;;
  web) pkgs=("${web_pkgs[@]}") ;;
  test) pkgs=("${run_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "setup: unknown mode '$mode' (run, test or web)" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
