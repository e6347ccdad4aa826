#!/usr/bin/env bash
# Farnwerk in a real window, a film made in the editor: region A with three functions and its
# live picture; "Schlüsselbild setzen" at a typed 0 s, the active function moved with
# "Verschieben", "Schlüsselbild setzen" at a typed 10 s; "Film abspielen" shows the film in the
# work area (its picture frame fitted in, the work area beyond it dimmed); an arrow key stops the
# clock, Home and End step to the first frame and to the last, whose pictures differ as the two
# keyframes' do; a key ends the
# film and the editor's own picture comes back; "Film exportieren..." shows its dialog, Esc
# leaves it; the end service asks about the changed model. No step waits on the film's clock:
# stepping holds a frame until the next key.
# Usage: farnwerk_keyframes_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_keyframes_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

# in_film <shot>: the film plays: the work area above its picture frame is dimmed (the
# picture's white background halfway to grey).
in_film() { [ "$(srgb_at "$1" 520 40)" = "srgb(191,191,191)" ] || fail "$1: no film in the work area ($(srgb_at "$1" 520 40) at 520, 40)"; }
not_in_film() { ! (in_film "$1") >/dev/null 2>&1 || fail "$1: the film still shows"; }
# settles <shot>: the work area shows the same as in the shot taken before this one.
settles() {
  [ -f "$out/$1_vorher.png" ] && [ "$(part "$1" 546x546+252+32)" = "$(part "$1_vorher" 546x546+252+32)" ] && return 0
  cp "$out/$1.png" "$out/$1_vorher.png"
  fail "$1: the work area did not come to rest"
}
# no_dialog <shot>: the export dialog's face (as in the shot "export") is gone from (300, 110).
no_dialog() { [ "$(srgb_at "$1" 300 110)" != "$(srgb_at export 300 110)" ] || fail "$1: the export dialog still stands"; }
# menu_open <shot>: a drop-down of the top bar's second quarter stands.
menu_open() { faces "$1" "srgb(215,215,215)" menu "390 40" "210 40"; }
keys() {  # keys <n> <key>: the key n times
  local k=() i
  for i in $(seq "$1"); do k+=("$2"); done
  xdotool key --window "$wid" --delay 15 "${k[@]}"
}
# keyframe <shot> <seconds>: Bild (239, 10) -> "Schlüsselbild setzen" (239, 165), the time typed
# over the one offered; the pointer stays on the entry.
keyframe() {
  move 0 -155 5; click
  await "$1_menu" menu_open "$1_menu"
  move 0 155 5; click
  await "$1" edits "$1"
  keys 12 BackSpace
  xdotool type --window "$wid" "$2"
  xdotool key --window "$wid" Return
  await "$1_gesetzt" other_screen "$1_gesetzt" "$1"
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
await bild menu_open bild
move 0 35 3
click                                            # "Attraktor zeigen"
await ruhe drawn ruhe
move 0 120 5                                     # onto "Schlüsselbild setzen"'s row
keyframe erstes 0

# The design changes: the active function moved with "Verschieben" (the cursor jumps onto its
# handle; a click keeps the move and puts the cursor back on the button).
move -179 258 10
click
sleep 0.5
move 60 -45 8
click
await bewegt follows bewegt ruhe
move 179 -258 10
keyframe zweites 10

# Bild -> "Film abspielen" (239, 205); the film runs 10 s, in which the keys that stop its clock
# come (Home alone would do).
move 0 -155 5; click
await abspielen menu_open abspielen
move 0 195 5; click
xdotool key --window "$wid" Right                # stepping from here on
await spielt in_film spielt
xdotool key --window "$wid" Home                 # to the first frame, 0 s
await film_a settles film_a
in_film film_a
drawn film_a
xdotool key --window "$wid" End                  # to the last frame, 10 s
await film_b settles film_b
in_film film_b
follows film_b film_a
follows film_a film_b
xdotool key --window "$wid" space                # ends the film
await danach not_in_film danach
drawn danach
kill -0 "$pid" 2>/dev/null || fail "farnwerk ended while the film played"

# Bild -> "Film exportieren..." (239, 225): its dialog stands; Esc leaves it.
move 0 -195 5; click
await exportieren menu_open exportieren
move 0 215 5; click
await export other_screen export danach
xdotool key --window "$wid" Escape
await zurueck no_dialog zurueck

# Ende (700, 15): the model changed, so the end service asks; v discards.
move 461 -210 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_keyframes_window: two keyframes set in the editor, the film stepped from its first frame to its last, the pictures differing; exit code 0"
