#!/usr/bin/env bash
# Farnwerk in a real window, undo and redo through the keyboard: three regions added with
# "Hinzufügen", Ctrl+Z three times gives the start screen pixel for pixel; Ctrl+Y, Ctrl+Shift+Z
# and Ctrl+Y give the screen with the three regions again, pixel for pixel.
# Usage: farnwerk_verlauf_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_verlauf_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

# Differing pixels of two shots.
unterschied() { compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 | cut -d' ' -f1; }
taste() { xdotool key --window "$wid" "$1"; sleep 0.4; }

# The cursor starts at (500, 290); "Hinzufügen" is at (60, 376). Every shot is taken with the
# cursor back at its start, so the screens can be compared whole.
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -1 0 1
shot start
move -440 86 11
click; click; click
move 440 -86 11
shot drei
[ "$(unterschied start drei)" != 0 ] || fail "three additions left the screen as it was"

taste ctrl+z; taste ctrl+z; taste ctrl+z
shot zurueck
d=$(unterschied start zurueck)
[ "$d" = 0 ] || fail "after Ctrl+Z three times $d pixels differ from the start screen"

taste ctrl+y; taste ctrl+shift+z; taste ctrl+y
shot vor
d=$(unterschied drei vor)
[ "$d" = 0 ] || fail "after Ctrl+Y, Ctrl+Shift+Z, Ctrl+Y $d pixels differ from the three regions"

# The end service in the top bar's last quarter asks "Farnwerk beenden?"; Return answers "Ja".
# The model differs from the saved one: "Änderungen speichern?" follows; n answers "Nein".
move 200 -280 11
click
taste Return
taste n
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_verlauf_window: three regions undone to the start screen and redone, pixel for pixel; exit code 0"
