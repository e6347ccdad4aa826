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

# mask <shot>: the picture's pixels of the work area (green well above red and blue), one "x,y"
# a line, sorted, in $out/<shot>.mask; prints how many.
mask() {
  convert "$out/$1.png" -crop 546x546+252+32 +repage -depth 8 txt:- |
    awk -F'[ ,:()]+' 'NR > 1 && $4 + 0 > $3 + 40 && $4 + 0 > $5 + 40 { print $1 "," $2 }' | sort >"$out/$1.mask"
  wc -l <"$out/$1.mask"
}
# unlike <shot> <other>: how many pixels are picture in one and not in the other.
unlike() { comm -3 "$out/$1.mask" "$out/$2.mask" | wc -l; }
# drawn <shot>: the picture shows (some hundred pixels).
drawn() { [ "$(mask "$1")" -gt 150 ] || fail "$1: no picture in the work area"; }
# follows <shot> <old>: the picture differs from the old one in many pixels.
follows() {
  mask "$1" >/dev/null
  [ "$(unlike "$1" "$2")" -gt 100 ] || fail "$1: the picture did not change from $2 ($(unlike "$1" "$2") pixels)"
}
# matches <shot> <other>: the same picture, up to the pixels under frames drawn differently.
matches() {
  local n d; n=$(mask "$1") d=$(unlike "$1" "$2")
  [ "$n" -gt 150 ] && [ $((d * 50)) -le "$n" ] || fail "$1: the picture is not that of $2 ($d of $n pixels differ)"
}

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
