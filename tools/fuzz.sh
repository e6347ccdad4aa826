#!/usr/bin/env bash
# Runs the fuzz targets longer than the test run does: tools/fuzz.sh SECONDS [TARGET...]
# Builds them with clang in build-fuzz/; new inputs go to build-fuzz/fuzz-neu/<target>/ (the
# committed corpus stays as it is), inputs that crash to build-fuzz/fuzz-funde/.
set -euo pipefail
cd "$(dirname "$0")/.."
sekunden=${1:-300}
shift || true
ziele=("$@")
[ ${#ziele[@]} -gt 0 ] || ziele=(mfs ifs vorgaben hilfe font flame)
tools/setup.sh test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFARNWERK_FUZZ=ON \
  -DFARNWERK_TESTS=OFF -DFARNWERK_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_alle
mkdir -p build-fuzz/fuzz-funde
status=0
for z in "${ziele[@]}"; do
  mkdir -p "build-fuzz/fuzz-neu/$z"
  echo "fuzz: $z for $sekunden s"
  woerter=(); [ -f "fuzz/$z.dict" ] && woerter=(-dict="fuzz/$z.dict")
  build-fuzz/fuzz/fuzz_"$z" -max_total_time="$sekunden" -max_len=16384 -timeout=20 -print_final_stats=1 \
    "${woerter[@]}" -artifact_prefix=build-fuzz/fuzz-funde/"$z"- "build-fuzz/fuzz-neu/$z" "fuzz/corpus/$z" || status=1
done
exit $status
