#!/usr/bin/env bash
# Farnwerk in a real window, the gallery and the mutation grid: Datei -> "Beispiele..." shows
# the examples as pictures, a click on the fern loads it; Datei -> "Mutieren..." shows the fern
# amid its variations, a click on one makes it the middle, "Übernehmen" keeps it and closes the
# grid; the end asks about the unsaved change.
# Usage: farnwerk_galerie_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_galerie_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"
cp "$rundir"/ifs/*.mfs "$out/run/ifs/" || fail "no gallery files in $rundir/ifs"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

face="srgb(215,215,215)"
# face_at <shot> <x> <y> / no_face_at: the modal window's face is there, or not.
face_at() { [ "$(srgb_at "$1" "$2" "$3")" = "$face" ] || fail "$1: no window face at ($2, $3)"; }
no_face_at() { [ "$(srgb_at "$1" "$2" "$3")" != "$face" ] || fail "$1: a window face at ($2, $3)"; }
# picture_at <shot> <x> <y>: a dark picture's ink or background, not a window's face nor white.
picture_at() {
  local c; c=$(srgb_at "$1" "$2" "$3")
  [ "$c" != "$face" ] && [ "$c" != "srgb(255,255,255)" ] && [ "$c" != "srgb(174,174,174)" ] || fail "$1: no picture at ($2, $3) ($c)"
}
gallery() { face_at "$1" 30 525; picture_at "$1" 80 110; picture_at "$1" 720 470; }
grid() { face_at "$1" 110 532; picture_at "$1" 190 130; picture_at "$1" 400 290; picture_at "$1" 610 450; }
loaded() { no_face_at "$1" 30 525; other_part "$1" start "228x36+2+33"; }
closed() { no_face_at "$1" 110 532; no_face_at "$1" 400 40; }
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -1 0 1
shot start

# The cursor starts at (500, 290); Datei is at (100, 15), "Beispiele..." at (100, 165).
move -400 -275 11
click
move 0 150 5
click
await beispiele gallery beispiele
# The fern's picture, top left.
move -20 -55 5
click
await farn loaded farn

# "Mutieren..." is the menu's ninth entry, at (100, 205).
move 20 -95 5
click
move 0 190 6
click
await mutieren grid mutieren
move 90 -75 5
click
await gewaehlt other_part gewaehlt mutieren "200x150+300+212"
# "Übernehmen" at (543, 552).
move 353 422 11
click
await behalten closed behalten
other_part behalten farn "549x549+250+31"

move 157 -537 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_galerie_window: the gallery showed its pictures and loaded the fern; the mutation grid showed it amid variations, took one as the middle and kept it; exit code 0"
