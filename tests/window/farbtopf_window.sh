#!/usr/bin/env bash
# Farbtopf in a real window (tools/test.sh provides the display): starts without "Farben.tab",
# keeps the name (Return), raises red of entry 1 (R), clicks to end, answers "j" and keeps the
# name again (Return). The table must then be written whole and the program end with code 0.
# Usage: farbtopf_window.sh <farbtopf> <run dir> <output dir>
set -u
prog=$1 rundir=$2 out=$3
fail() { echo "farbtopf_window: $*" >&2; [ -f "$out/farbtopf.log" ] && sed 's/^/  log: /' "$out/farbtopf.log" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run under Xvfb, as tools/test.sh does)"
command -v xdotool >/dev/null || fail "xdotool is missing"
command -v od >/dev/null || fail "od is missing"
rm -rf "$out" && mkdir -p "$out/run" || fail "cannot make $out"
cp -r "$rundir/bgi" "$out/run/bgi" || fail "no fonts in $rundir/bgi"

(cd "$out/run" && exec "$prog") >"$out/farbtopf.log" 2>&1 </dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

wid=""
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 $pid 2>/dev/null || fail "farbtopf ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window of farbtopf found"
sleep 0.5

xdotool key --window "$wid" Return; sleep 0.3
xdotool key --window "$wid" R; sleep 0.3
xdotool mousemove --window "$wid" 400 300; sleep 0.2
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.5
xdotool key --window "$wid" j; sleep 0.3
xdotool key --window "$wid" Return

code=""
for _ in $(seq 50); do
  if ! kill -0 $pid 2>/dev/null; then wait $pid; code=$?; break; fi
  sleep 0.1
done
trap - EXIT
[ -n "$code" ] || { kill $pid 2>/dev/null; fail "farbtopf did not end after the save"; }
[ "$code" = 0 ] || fail "exit code $code, want 0"

tab="$out/run/Farben.tab"
[ -f "$tab" ] || fail "Farben.tab was not written"
size=$(stat -c %s "$tab")
[ "$size" = 1536 ] || fail "Farben.tab has $size bytes, want 1536"
head=$(od -An -tx1 -N12 "$tab" | tr -s ' ' | sed 's/^ //;s/ $//')
tail=$(od -An -tx1 -j1530 "$tab" | tr -s ' ' | sed 's/^ //;s/ $//')
[ "$head" = "3f 00 3f 00 3f 00 3f 00 3e 00 3e 00" ] || fail "Farben.tab starts $head"
[ "$tail" = "3f 00 00 00 01 00" ] || fail "Farben.tab ends $tail"
echo "farbtopf_window: Farben.tab written, 1536 bytes, starts $head, ends $tail; exit code 0"
