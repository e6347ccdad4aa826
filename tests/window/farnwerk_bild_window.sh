#!/usr/bin/env bash
# Farnwerk's live picture in a real window: region A with three functions, Bild -> "Attraktor
# zeigen"; the first function moved with "Verschieben" while the hand rests mid-drag shows the
# picture of the state under the pointer (the same as a fresh picture of that state, switched off
# and on after the click that keeps it); a second drag ended with the right button brings the old
# picture back at once; "Helligkeit" set to 0.2 in "Bildeinstellungen" changes the picture while
# the settings list still stands. The picture is read as the set of its green pixels in the
# work area (frames, marks and the cursor are not green).
# Usage: farnwerk_bild_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_bild_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

shot start
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
# Menu cells (centres): "Hinzufügen" (60, 376), "Verschieben" (60, 423), the mode switch
# (170, 564); the top bar's "Bild" (239, 10) opens its list at (239, 45 + 20 i).
move -441 86 11
click                                            # region A
await added button_up added 60 376
move 110 188 8
click                                            # function mode
move -110 -188 8
for i in 1 2 3; do click; done                   # three functions, the third one active
sleep 0.5
move 179 -366 10
click
move 0 35 3
click                                            # "Attraktor zeigen"
await ruhe drawn ruhe

# Drag the active function and rest mid-drag: the picture follows before the click keeps it.
move -179 378 10
click                                            # "Verschieben": the cursor jumps onto the handle
sleep 0.5
move 40 -30 8
await ziehen follows ziehen ruhe
sleep 1.5
shot ziehen
click                                            # keep it
# A fresh picture of the kept state: off and on again.
move 179 -413 10
click
move 0 35 3
click                                            # "Attraktor verbergen"
move 0 -35 3
click
move 0 35 3
click                                            # "Attraktor zeigen"
await frisch matches frisch ziehen

# A drag dropped with the right button: the old picture is back.
move -179 378 10
click
sleep 0.5
move -35 40 8
await ziehen2 follows ziehen2 frisch
click 3
await zurueck matches zurueck frisch

# "Bildeinstellungen" (entry 2), "Helligkeit" (entry 3) set to 0.2: shown while the list stands.
move 179 -413 10
click
move 0 75 5
click
sleep 0.7
shot liste
move 0 20 3
click
sleep 0.5
xdotool type --window "$wid" 0.2; sleep 0.2; xdotool key --window "$wid" Return
# The picture below the list and the edit window changes (the lower functions' part of it).
await eingestellt other_part eingestellt liste 546x200+252+335
xdotool key --window "$wid" Escape; sleep 0.5

move 401 -95 10
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_bild_window: the picture followed the drag, matched the kept state's fresh picture, came back on the right click and took a setting at once; exit code 0"
