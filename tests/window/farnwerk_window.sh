#!/usr/bin/env bash
# Farnwerk in a real window under a display (tools/test.sh provides one): the main screen equals
# the reference picture (colours where they belong, the cursor at 500, 290), a click on the mode
# switch redraws it, and a click on the top bar's end quarter ends the program with exit code 0.
# Usage: farnwerk_window.sh <run dir> <reference png> <output dir>
set -u
rundir=$(cd "$1" && pwd) golden=$2 out=$3
fail() { echo "farnwerk_window: $*" >&2; [ -f "$out/farnwerk.log" ] && sed 's/^/  log: /' "$out/farnwerk.log" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run under Xvfb, as tools/test.sh does)"
for t in xdotool import convert compare; do command -v $t >/dev/null || fail "$t is missing"; done
rm -rf "$out" && mkdir -p "$out/run"
# A run directory of its own, so nothing is left beside the build's.
cp -r "$rundir/bgi" "$rundir/Farben.tab" "$rundir/help.hlp" "$out/run/" && mkdir -p "$out/run/ifs" "$out/run/rgb" \
  || fail "cannot assemble the run directory"

(cd "$out/run" && exec "$rundir/farnwerk") >"$out/farnwerk.log" 2>&1 </dev/null &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

wid=
for _ in $(seq 100); do
  wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1)
  [ -n "$wid" ] && break
  kill -0 $pid 2>/dev/null || fail "farnwerk ended before its window showed"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window of farnwerk found"
sleep 0.5

shot() {  # shot <name>: the window's 800 x 600 client area as 8-bit RGB
  import -window "$wid" "$out/$1_raw.png" || fail "import could not take the screenshot $1"
  convert "$out/$1_raw.png" -crop 800x600+0+0 +repage -type TrueColor -depth 8 "PNG24:$out/$1.png" || fail "convert $1"
}
pixel() { convert "$out/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
# Moves the cursor by dx, dy in n equal steps (the window reads relative motion).
move() {
  local dx=$1 dy=$2 n=$3 i
  for i in $(seq "$n"); do xdotool mousemove_relative -- $((dx / n)) $((dy / n)); sleep 0.05; done
  local rx=$((dx - dx / n * n)) ry=$((dy - dy / n * n))
  [ $rx -ne 0 ] || [ $ry -ne 0 ] && xdotool mousemove_relative -- $rx $ry
  sleep 0.2
}
click() { xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.4; }

# The main screen at start, pixel for pixel the headless reference (drawn from the same table).
shot start
convert "$golden" -type TrueColor -depth 8 "PNG24:$out/golden.png" || fail "convert reference"
diff=$(compare -metric AE "$out/start.png" "$out/golden.png" "$out/start_diff.png" 2>&1)
[ "$diff" = 0 ] || fail "main screen differs from the reference in $diff pixels (see $out/start_diff.png)"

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
before=$(convert "$out/start.png" -crop 40x40+118+544 +repage -format '%#' info:)
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -331 274 11
click
shot switched
after=$(convert "$out/switched.png" -crop 40x40+118+544 +repage -format '%#' info:)
[ "$before" != "$after" ] || fail "the mode switch was not redrawn after the click"
check switched 500 290 "srgb(255,255,255)" "work area where the cursor was"

# The end service in the top bar's last quarter asks "Farnwerk beenden?"; Return answers "Ja".
move 530 -554 11
click
xdotool key --window "$wid" Return; sleep 0.3
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "farnwerk still runs after the click on the end quarter"
wait $pid
rc=$?
trap - EXIT
[ $rc -eq 0 ] || fail "exit code $rc, want 0"
echo "farnwerk_window: main screen matches the reference, mode switch redrawn, exit code 0"
