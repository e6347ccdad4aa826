#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the address + undefined sanitizer build
# of the same tests, and the window smoke tests under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" -LE window)

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFARNWERK_SANITIZE=ON -DFARNWERK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j"$jobs" -LE window)

# The window tests need a display: start a private Xvfb for them.
n=$(( 200 + RANDOM % 200 ))
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 100); do DISPLAY=":$n" xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
(cd build && DISPLAY=":$n" ctest --output-on-failure -L window)
