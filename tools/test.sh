#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the address + undefined sanitizer build
# of the same tests, and the window smoke tests under a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh test
jobs=$(nproc)
# Where the time goes, stage by stage (a two-core machine must stay well within CI's limit).
stufe() { echo "test: $1 done at ${SECONDS}s"; }

stufe setup
# Tests and benchmarks on by name: tools/run.sh builds the same folder without them.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARNWERK_TESTS=ON -DFARNWERK_BENCH=ON >/dev/null
cmake --build build -j"$jobs"
stufe build
(cd build && ctest --no-tests=error --output-on-failure -j"$jobs" -LE window)
stufe tests

# The window tests need a display: a private Xvfb that picks a free display itself, so
# parallel runs on one machine never share one. They mostly wait on the screen, so they run
# beside the sanitizer and fuzz builds; their report follows those.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
fenster=
trap 'kill $xvfb 2>/dev/null || true; [ -z "$fenster" ] || kill $fenster 2>/dev/null || true; rm -f "$dfile"' EXIT
for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
[ -s "$dfile" ] || { echo "test: Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$dfile")"
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
(cd build && DISPLAY=$display ctest --no-tests=error --output-on-failure -L window) >build/window-tests.log 2>&1 &
fenster=$!

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DFARNWERK_SANITIZE=ON -DFARNWERK_BENCH=OFF >/dev/null
cmake --build build-asan -j"$jobs"
stufe "sanitizer build"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --no-tests=error --output-on-failure -j"$jobs" -LE window)
stufe "sanitizer tests"

# The fuzz targets (clang only): each loader tries a fixed number of inputs from its corpus.
if command -v clang++ >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARNWERK_FUZZ=ON \
    -DFARNWERK_TESTS=OFF -DFARNWERK_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target fuzz_alle
  (cd build-fuzz && ctest --no-tests=error --output-on-failure -j"$jobs" -L fuzz)
  stufe fuzz
fi

fenster_rc=0
wait "$fenster" || fenster_rc=$?
fenster=
cat build/window-tests.log
[ "$fenster_rc" -eq 0 ] || { echo "test: window tests failed" >&2; exit 1; }
stufe "window tests"

# The editor in a browser: the web build (Debian's emscripten; the libraries it builds from
# Debian's sources are cached in ~/.cache/farnwerk-web) driven in Debian's headless Chromium and
# compared with the native headless editor.
tools/web.sh test
stufe browser
