#!/usr/bin/env bash
# Farnwerk in a browser tab.
#   tools/web.sh          builds build-web/ (index.html, farnwerk.js, .wasm, .data, the service worker)
#   tools/web.sh serve    builds, then serves build-web/ on 127.0.0.1 with the headers threads need
#   tools/web.sh test     builds, then runs the browser test in headless Chromium
#   tools/web.sh bench    builds, then times the renderer in Chromium against the native one
#
# Everything comes from Debian: emscripten (its own library ports download and fail offline), and
# zlib, libpng and expat built from Debian's source packages with emscripten. The libraries and
# emscripten's system libraries are cached in $FARNWERK_WEB_CACHE (default ~/.cache/farnwerk-web),
# so only the first run builds them.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
mode=${1:-build}
tools/setup.sh web

cache=${FARNWERK_WEB_CACHE:-$HOME/.cache/farnwerk-web}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
jobs=$(nproc)

# emscripten needs a configuration and a writable cache of our own; Debian's is frozen.
export EM_CONFIG=$cache/emscripten.cfg
cat >"$EM_CONFIG" <<EOF
EMSCRIPTEN_ROOT = '/usr/share/emscripten'
LLVM_ROOT = '/usr/bin'
BINARYEN_ROOT = '/usr'
NODE_JS = '$(command -v node)'
LLVM_ADD_VERSION = '14'
CLANG_ADD_VERSION = '14'
CACHE = '$cache/emcache'
EOF
# A node that is not Debian's finds Debian's JavaScript modules (emscripten's acorn) only so; its
# built-in fetch confuses emscripten's node detection.
export NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs${NODE_PATH:+:$NODE_PATH}
export NODE_OPTIONS="--no-experimental-fetch${NODE_OPTIONS:+ $NODE_OPTIONS}"

# The libraries -----------------------------------------------------------------------------------
prefix=$cache/prefix
libs_stamp=$prefix/.built-1
if [ ! -f "$libs_stamp" ]; then
  echo "web: building zlib, libpng and expat with emscripten (once; cached in $cache)"
  src=$cache/src
  apt=$cache/apt
  rm -rf "$src" "$prefix"
  mkdir -p "$src" "$apt/lists/partial" "$apt/archives/partial" "$prefix"
  # An apt configuration of our own that adds Debian's source lists, touching no system file.
  cat >"$apt/sources.list" <<EOF
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
  apto=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o Debug::NoLocking=1
        -o APT::Sandbox::User=root)
  apt-get "${apto[@]}" -qq update
  (cd "$src" && apt-get "${apto[@]}" -qq source --download-only zlib libpng1.6 expat >/dev/null)
  for dsc in "$src"/*.dsc; do (cd "$src" && dpkg-source -q -x "$(basename "$dsc")" >/dev/null); done
  flags="-O2 -pthread"
  # zlib: its configure (the CMake build breaks on Debian's stripped source).
  (cd "$src"/zlib-*/ && CFLAGS="$flags" emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
     emmake make -j"$jobs" libz.a >/dev/null && emmake make install >/dev/null)
  (cd "$src"/libpng1.6-*/ && emcmake cmake -S . -B b -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" \
     -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
     -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" >/dev/null &&
     cmake --build b -j"$jobs" >/dev/null && cmake --install b >/dev/null)
  # expat: its generated configuration defines XML_DTD empty, which its own "#if XML_DTD == 1"
  # cannot read with this compiler.
  (cd "$src"/expat-*/expat && emcmake cmake -S . -B b -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$flags" \
     -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
     -DEXPAT_BUILD_DOCS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null &&
     sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' b/expat_config.h &&
     cmake --build b -j"$jobs" >/dev/null && cmake --install b >/dev/null)
  touch "$libs_stamp"
fi

# The program -------------------------------------------------------------------------------------
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DFARNWERK_WEB=ON -DFARNWERK_TESTS=OFF \
  -DFARNWERK_BENCH=OFF -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DZLIB_ROOT="$prefix" -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DEXPAT_INCLUDE_DIR="$prefix/include" -DEXPAT_LIBRARY="$prefix/lib/libexpat.a" >/dev/null
cmake --build build-web -j"$jobs" --target farnwerk_web render_zeit_web

# playwright-core from the npm registry (cached), driving Debian's Chromium.
playwright() {
  npm_dir=$cache/npm
  if [ ! -f "$npm_dir/node_modules/playwright-core/package.json" ]; then
    mkdir -p "$npm_dir"
    npm install --prefix "$npm_dir" --no-save --no-package-lock --no-audit --no-fund \
      playwright-core@1.65.1 >/dev/null
  fi
  export FARNWERK_PLAYWRIGHT=$npm_dir/node_modules/playwright-core/index.mjs
}

case $mode in
  build) echo "web: built build-web/ (tools/web.sh serve to try it)" ;;
  serve) exec env -u NODE_OPTIONS node "$top/web/serve.js" "$top/build-web/site" ;;
  test)
    # The native headless editor gives the screens the page must show.
    playwright
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs" --target farnwerk_kopflos farnwerk-render run_dir >/dev/null
    exec env -u NODE_OPTIONS node web/test.mjs build-web/site build/tests/farnwerk_kopflos build/run ;;
  bench)
    playwright
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j"$jobs" --target render_zeit >/dev/null
    exec env -u NODE_OPTIONS node web/zeit.mjs build-web/site build/bench/render_zeit "${2:-5}" ;;
  *) echo "web: unknown mode '$mode' (build, serve, test or bench)" >&2; exit 2 ;;
esac
