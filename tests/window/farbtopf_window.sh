#!/usr/bin/env bash
# Farbtopf in a real window (tools/test.sh provides the display): starts without "Farben.tab",
# keeps the name (Return), raises red of entry 1 (R), clicks to end, answers "j" and keeps the
# name again (Return). The table must then be written whole and the program end with code 0.
# Usage: farbtopf_window.sh <farbtopf> <run dir> <output dir>
set -u
prog=$1 rundir=$2 out=$3
me=farbtopf_window report=$out/farbtopf.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool od import convert
rm -rf "$out" && mkdir -p "$out/run" || fail "cannot make $out"
cp -r "$rundir/bgi" "$out/run/bgi" || fail "no fonts in $rundir/bgi"

start_program "$prog" "$out/farbtopf.log"
find_window farbtopf

# Each step waits until the line under the table shows that the one before was taken (the end
# drops keys still waiting when it sees the click): the name greys once the table is loaded, the
# entry's line replaces it after R, the question follows the click.
zeile=600x70+0+490
farben() { convert "$out/$1.png" -crop "$zeile" +repage -format %c histogram:info:-; }  # of the line
zeigt() {  # zeigt <shot> <colour> [<colour gone>]: the line has the colour (and no longer the other)
  local f; f=$(farben "$1")
  grep -q "($2)" <<<"$f" || fail "$1: no ($2) in the line"
  [ -z "${3:-}" ] || ! grep -q "($3)" <<<"$f" || fail "$1: still ($3) in the line"
}
xdotool key --window "$wid" Return
await geladen zeigt geladen 195,195,195 0,0,0     # the name greyed, the editor gone
xdotool key --window "$wid" R
await rot zeigt rot 154,154,154 195,195,195       # the entry's line over the name
xdotool mousemove --window "$wid" 400 300; sleep 0.2
click
await frage other_part frage rot "$zeile"
xdotool key --window "$wid" j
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
