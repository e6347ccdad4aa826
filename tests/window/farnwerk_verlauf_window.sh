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

# The cursor starts at (500, 290); "Hinzufügen" is at (60, 376). Every shot is taken with the
# cursor back at its start, so the screens can be compared whole. A key's shot is taken once the
# screen has changed from the one before; the last of a row waits for the screen it must give.
vorher=
taste() {  # taste <key> <shot>
  xdotool key --window "$wid" "$1"
  await "$2" other_screen "$2" "$vorher"
  vorher=$2
}
hinzu() {  # hinzu <shot>: "Hinzufügen" clicked, the shot once the region is there
  click
  await "$1" hinzugefuegt "$1"
  vorher=$1
}
hinzugefuegt() { other_screen "$1" "$vorher"; button_up "$1" 60 376; }
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -1 0 1
await start cursor_at start 500 290
vorher=start
move -440 86 11
hinzu a; hinzu b; hinzu c
move 440 -86 11
await drei cursor_at drei 500 290
other_screen drei start

vorher=drei
taste ctrl+z z1; taste ctrl+z z2
xdotool key --window "$wid" ctrl+z
await zurueck same_screen zurueck start

vorher=zurueck
taste ctrl+y y1; taste ctrl+shift+z y2
xdotool key --window "$wid" ctrl+y
await vor same_screen vor drei

# The end service in the top bar's last quarter asks once, the model being changed:
# "Farnwerk beenden: Änderungen speichern?"; v answers "Verwerfen".
move 200 -280 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_verlauf_window: three regions undone to the start screen and redone, pixel for pixel; exit code 0"
