#!/usr/bin/env bash
# Farbtopf in a real window (tools/test.sh provides the display): starts without "Farben.tab",
# keeps the name (Return), raises red of entry 1 (R), clicks to end, answers "j" and keeps the
# name again (Return). The table must then be written whole and the program end with code 0.
# Usage: farbtopf_window.sh <farbtopf> <run dir> <output dir>
set -u
prog=$1 rundir=$2 out=$3
me=farbtopf_window report=$out/farbtopf.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool od
rm -rf "$out" && mkdir -p "$out/run" || fail "cannot make $out"
cp -r "$rundir/bgi" "$out/run/bgi" || fail "no fonts in $rundir/bgi"

start_program "$prog" "$out/farbtopf.log"
find_window farbtopf

xdotool key --window "$wid" Return; sleep 0.3
xdotool key --window "$wid" R; sleep 0.3
xdotool mousemove --window "$wid" 400 300; sleep 0.2
click
xdotool key --window "$wid" j; sleep 0.3
xdotool key --window "$wid" Return

expect_exit_0 "farbtopf did not end after the save"

tab="$out/run/Farben.tab"
[ -f "$tab" ] || fail "Farben.tab was not written"
size=$(stat -c %s "$tab")
[ "$size" = 1536 ] || fail "Farben.tab has $size bytes, want 1536"
head=$(od -An -tx1 -N12 "$tab" | tr -s ' ' | sed 's/^ //;s/ $//')
tail=$(od -An -tx1 -j1530 "$tab" | tr -s ' ' | sed 's/^ //;s/ $//')
[ "$head" = "3f 00 3f 00 3f 00 3f 00 3e 00 3e 00" ] || fail "Farben.tab starts $head"
[ "$tail" = "3f 00 00 00 01 00" ] || fail "Farben.tab ends $tail"
echo "farbtopf_window: Farben.tab written, 1536 bytes, starts $head, ends $tail; exit code 0"
