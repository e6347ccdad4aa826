#!/usr/bin/env bash
# Farnwerk's free pointer in a real window. At scale 1 (the display tools/test.sh provides) and at
# scale 2 (a private Xvfb large enough for it): the program's cursor is drawn exactly where the
# system pointer is, and a pointer moved out of the window stays there. During "Verschieben" the
# pointer is held: the frame follows motion that would take the pointer out over the window's
# edge; afterwards the pointer is free again. Ctrl+F10 lets go of a held pointer, Ctrl+S saves.
# Usage: farnwerk_pointer_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_pointer_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert Xvfb
farnwerk_run_dir "$rundir"

black="srgb(0,0,0)" white="srgb(255,255,255)"

# point <x> <y>: the pointer onto the logical pixel (x, y) of the window.
point() {
  local s=${scale:-1}
  xdotool mousemove --window "$wid" $(($1 * s + s / 2)) $(($2 * s + s / 2)); sleep 0.3
}

# Where the system pointer is on the screen, as "x y".
pointer() { xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ' | sed 's/ $//'; }

# outside_stays <what>: the pointer moved to the screen's bottom-right corner, beside the window,
# is still there half a second later.
outside_stays() {
  local want got
  want="$(($(xdotool getdisplaygeometry | cut -d' ' -f1) - 5)) $(($(xdotool getdisplaygeometry | cut -d' ' -f2) - 5))"
  xdotool mousemove ${want% *} ${want#* }; sleep 0.5
  got=$(pointer)
  [ "$got" = "$want" ] || fail "$1: the pointer moved outside the window was put back to $got, want $want"
}

# freed <what>: as outside_stays, once the program has let go of the pointer (a key asked it to).
freed() {
  local end=$((SECONDS + 60))
  until (outside_stays "$1") >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$end" ] || outside_stays "$1"
  done
}

# closed <shot>: no question or message stands any more.
closed() { ! (asks "$1") >/dev/null 2>&1 || fail "$1: the message still stands"; }

# follows <name>: the cursor follows the pointer to two points of the work area and the panel.
follows() {
  point 600 200; await "$1_a" cursor_at "$1_a" 600 200
  point 333 451; await "$1_b" cursor_at "$1_b" 333 451
}

# Scale 1 ------------------------------------------------------------------------------------------
start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen
shot start
follows scale1
outside_stays "at scale 1"

# Region A's default frame (0.5, 0, 0, 0.5, 0.1, 0.1) has its right edge at x 579 from y 250 to 524.
edge_at() {  # edge_at <shot> <x>: the frame's right edge at x, and not at 579 unless that is x
  local got; got=$(pixel "$1" "$2" 400)
  [ "$got" != "$white" ] || fail "$1: no frame edge at ($2, 400)"
  [ "$2" = 579 ] || [ "$(pixel "$1" 579 400)" = "$white" ] || fail "$1: the frame edge is still at x 579"
}
# after <shot> <x> <button x> <button y>: the frame's edge at x, the command's button up again.
after() { edge_at "$1" "$2"; button_up "$1" "$3" "$4"; }
point 60 376; click          # "Hinzufügen": region A
await added after added 579 60 376

# "Verschieben" (60, 423): the cursor jumps onto the frame's far corner and the pointer is held.
# The hand moves 150 to the left from the button, which would take a free pointer 90 pixels out
# over the window's left edge; the frame follows all of it.
point 60 423; click
await grabbed cursor_on grabbed 579 250
move -150 0 10
click                        # left button: commit
await moved after moved 429 60 423
# After the command the cursor is back on the button, the pointer with it, and free again.
[ "$(pointer)" = "$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x+60, y+423}')" ] \
  || fail "after the drag the pointer is at $(pointer), not on the button"
outside_stays "after the drag"

# Ctrl+F10 during a drag lets go of the pointer: it can leave the window; a right click cancels.
point 60 423; click
await grabbed_again cursor_on grabbed_again 429 250
xdotool key --window "$wid" ctrl+F10
freed "after Ctrl+F10"
point 400 300; click 3
await cancelled after cancelled 429 60 423

# Ctrl+S saves: a new model asks for its name (Return takes the one offered, a second Return
# closes the message saying where it went); Ctrl+Q asks "Farnwerk beenden?", Return answers "Ja".
xdotool key --window "$wid" ctrl+s
await save_name edits save_name
xdotool key --window "$wid" Return
await_file "$out/run/ifs/Noname.mfs" "Ctrl+S saved no ifs/Noname.mfs"
await save_message asks save_message
xdotool key --window "$wid" Return
await save_closed closed save_closed
xdotool key --window "$wid" ctrl+q
await ende asks ende
xdotool key --window "$wid" Return
expect_exit_0 "farnwerk still runs after Ctrl+Q and Return"

# Scale 2: a private Xvfb large enough for the doubled window -------------------------------------
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1800x1400x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$dfile" ] && break; sleep 0.1; done
[ -s "$dfile" ] || { kill $xvfb; fail "the private Xvfb did not start"; }
export DISPLAY=":$(head -1 "$dfile")"
rm -f "$dfile"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
start_program "$rundir/farnwerk" "$out/farnwerk.log"
trap 'stop_program; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null' EXIT
find_window farnwerk
size=$(xdotool getwindowgeometry --shell "$wid" | awk -F= '/^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print w "x" h}')
[ "$size" = 1600x1200 ] || fail "the window on a 1800 x 1400 desktop is $size, want 1600x1200"
scale=2
main_screen
follows scale2
outside_stays "at scale 2"
xdotool key --window "$wid" ctrl+q
await ende2 asks ende2
xdotool key --window "$wid" Return
expect_exit_0 "farnwerk (scale 2) still runs after Ctrl+Q and Return"
trap - EXIT
kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null
echo "farnwerk_pointer_window: cursor on the pointer at scales 1 and 2, pointer left outside, drag held across the edge, Ctrl+F10, Ctrl+S"
