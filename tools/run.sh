#!/usr/bin/env bash
# Sets up, builds and starts Farnwerk in build/run/ (pass "farbtopf" to start the palette editor).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARNWERK_TESTS=OFF -DFARNWERK_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)"
cd build/run
exec "./${1:-farnwerk}"
