#!/usr/bin/env bash
# Farnwerk in a real window: region A is added, moved 50 pixels to the right with "Verschieben" and
# committed with the left button; "Rücknehmen" puts it back; a second "Verschieben" moved the same
# way and ended with the right button leaves it where it was. Checked on screenshots at the frame's
# right edge (x 579 before the move, 629 after it) and, at the end, through the exit code.
# Usage: farnwerk_transform_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_transform_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert
farnwerk_run_dir "$rundir"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen

white="srgb(255,255,255)"
# Region A's default frame (0.5, 0, 0, 0.5, 0.1, 0.1) has its right edge at x 579 from y 250 to 524.
edge() {  # edge <shot> <where>: the frame's right edge is at x 579 (home) or 629 (moved)
  local home moved; home=$(pixel "$1" 579 400) moved=$(pixel "$1" 629 400)
  case $2 in
    home) [ "$home" != "$white" ] && [ "$moved" = "$white" ] || fail "$1: frame edge not at x 579 (579: $home, 629: $moved)";;
    moved) [ "$moved" != "$white" ] && [ "$home" = "$white" ] || fail "$1: frame edge not at x 629 (579: $home, 629: $moved)";;
  esac
}

# Menu cells of the left column (centres): 0 "Hinzufügen" (60, 376), 2 "Verschieben" (60, 423),
# 8 "Rücknehmen" (60, 564). The cursor starts at (500, 290); a command gives it back where it was,
# so the motion after a command waits until its button is up again. "Verschieben" puts the cursor
# onto the frame's far corner (579, 250 at home); the motion of the drag waits for it there.
added() { edge "$1" home; button_up "$1" 60 376; }
moved() { edge "$1" moved; button_up "$1" 60 423; }
undone() { edge "$1" home; button_up "$1" 60 564; }
cancelled() { edge "$1" home; button_up "$1" 60 423; }
shot start
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -441 86 11
click
await added added added

move 0 47 5
click             # "Verschieben": the cursor jumps onto the frame's far corner
await grabbed cursor_on grabbed 579 250
move 50 0 10
click             # left button: commit
await moved moved moved

move 0 141 7
click             # "Rücknehmen"
await undone undone undone

move 0 -141 7
click             # "Verschieben" again
await grabbed_again cursor_on grabbed_again 579 250
move 50 0 10
await dragging edge dragging moved
click 3           # right button: cancel
await cancelled cancelled cancelled

# The end service in the top bar's last quarter asks once, the model being changed:
# "Farnwerk beenden: Änderungen speichern?"; v answers "Verwerfen".
move 640 -413 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_transform_window: region moved, undone, and a cancelled move left it in place; exit code 0"
