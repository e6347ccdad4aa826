#!/usr/bin/env bash
# Farnwerk in a real window under a display (tools/test.sh provides one): the title is seen; the
# main screen equals
# the reference picture (colours where they belong, the cursor at 500, 290), a click on the mode
# switch redraws it, and a click on the top bar's end quarter ends the program with exit code 0.
# Usage: farnwerk_window.sh <run dir> <reference png> <output dir>
set -u
rundir=$(cd "$1" && pwd) golden=$2 out=$3
me=farnwerk_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"
start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk 0

# The title is shown as soon as it is drawn and stays at least 0.8 s: a screenshot taken before
# the main screen sees it (a white top and the outer one of the nested frames at x 150).
title=
for _ in $(seq 40); do
  shot title
  top=$(pixel title 400 15)
  if [ "$top" = "srgb(255,255,255)" ] && [ "$(pixel title 150 300)" != "srgb(255,255,255)" ]; then
    title=yes
    break
  fi
  [ "$top" = "srgb(174,174,174)" ] && break
  sleep 0.05
done
[ -n "$title" ] || fail "no screenshot showed the title before the main screen"
main_screen

# The main screen at start, pixel for pixel the headless reference (drawn from the same table).
convert "$golden" -type TrueColor -depth 8 "PNG24:$out/golden.png" || fail "convert reference"
matches_reference() {
  local diff; diff=$(compare -metric AE "$out/$1.png" "$out/golden.png" "$out/$1_diff.png" 2>&1)
  [ "$diff" = 0 ] || fail "main screen differs from the reference in $diff pixels (see $out/$1_diff.png)"
}
await start matches_reference start

# Colours where they belong: border and lines 63 (black), top bar 20, work area 0 (white),
# middle of the scroll strip 17; the cursor's outline at its hot spot (500, 290).
check() {  # check <shot> <x> <y> <want> <what>
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5 at ($2, $3) is $got, want $4"
}
check start 0 0 "srgb(0,0,0)" "screen border"
check start 400 15 "srgb(174,174,174)" "top bar"
check start 600 100 "srgb(255,255,255)" "work area"
check start 120 333 "srgb(186,186,186)" "scroll strip"
check start 230 200 "srgb(0,0,0)" "panel line"
[ "$(pixel start 500 290)" != "srgb(255,255,255)" ] || fail "no cursor at (500, 290)"

# The mode switch (cell 9 of the menu) changes from "Bereich" to "Funktion"; its left part, away
# from the cursor that comes to rest on it, shows the redraw.
switched() {
  other_part "$1" start 40x40+118+544  # redrawn
  check "$1" 500 290 "srgb(255,255,255)" "work area where the cursor was"
}
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -331 274 11
click
await switched switched switched

# The end service in the top bar's last quarter asks "Farnwerk beenden?"; Return answers "Ja".
move 530 -554 11
click
await ende asks ende
xdotool key --window "$wid" Return
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_window: main screen matches the reference, mode switch redrawn, exit code 0"
