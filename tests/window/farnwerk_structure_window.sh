#!/usr/bin/env bash
# Farnwerk in a real window: "Hinzufügen" in region mode draws region A's frame in colour 185;
# after the mode switch "Hinzufügen" draws function 1's frame in colour 69 (over the region edge it
# shares); "Rücknehmen" removes the function and the region edge under it is drawn again in 185.
# Colours are read from the run directory's "Farben.tab", the pixels from screenshots.
# Usage: farnwerk_structure_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_structure_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert od
farnwerk_run_dir "$rundir"

# The screen colour of a palette index: three 16-bit words of 6-bit intensities per entry.
farbe() {
  local r g b
  read -r r g b < <(od -An -tu2 -j $(($1 * 6)) -N6 "$out/run/Farben.tab")
  printf '#%02X%02X%02X' $(((r << 2) | (r >> 4))) $(((g << 2) | (g >> 4))) $(((b << 2) | (b >> 4)))
}
bereich=$(farbe 185) funktion=$(farbe 69) leer=$(farbe 0)
[ "$bereich" != "$funktion" ] && [ "$bereich" != "$leer" ] && [ "$funktion" != "$leer" ] \
  || fail "colours 185, 69 and 0 are not told apart ($bereich $funktion $leer)"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

# Pixels as #RRGGBB, as farbe gives the colours.
pixel() { convert "$out/$1.png" -format "%[hex:p{$2,$3}]" info: | sed 's/^/#/' | cut -c1-7; }
check() {  # check <shot> <x> <y> <want> <what>
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1: $5 at ($2, $3) is $got, want $4"
}

# Region A's default frame (0.5, 0, 0, 0.5, 0.1, 0.1) has its left edge at x 305 and its right
# edge at x 579 (y 250 to 524). Function 1 (0.3, 0, 0, 0.3, 0, 0) shares its left and bottom
# edges; its right edge is at x 387 (y 442 to 524).
# Menu cells (centres): "Hinzufügen" (60, 376), "Rücknehmen" (60, 564), the mode switch
# (169, 564). The cursor starts at (500, 290); a command gives it back where it was.
region() {
  check "$1" 579 400 "$bereich" "region A's right edge"
  check "$1" 305 480 "$bereich" "region A's left edge"
  check "$1" 387 480 "$leer" "the place of function 1's right edge"
  button_up "$1" 60 376
}
function_added() {
  check "$1" 387 480 "$funktion" "function 1's right edge"
  check "$1" 305 480 "$funktion" "the edge function 1 shares with the region"
  check "$1" 579 400 "$bereich" "region A's right edge"
  button_up "$1" 60 376
}
undone() {
  check "$1" 387 480 "$leer" "the place of the removed function's right edge"
  check "$1" 305 480 "$bereich" "region A's left edge under the removed function"
  check "$1" 579 400 "$bereich" "region A's right edge"
  button_up "$1" 60 564
}
shot start
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -441 86 11
click
await region region region

move 109 188 8
click             # function mode
await switched other_part switched start 40x40+118+544
move -109 -188 8
click             # "Hinzufügen": function 1
await function function_added function

move 0 188 8
click             # "Rücknehmen"
await undone undone undone

# The end service in the top bar's last quarter asks once, the model being changed:
# "Farnwerk beenden: Änderungen speichern?"; v answers "Verwerfen".
move 640 -549 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_structure_window: region A in $bereich, function 1 in $funktion, undone back to the region edge; exit code 0"
