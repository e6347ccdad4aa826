#!/usr/bin/env bash
# Farnwerk in a real window: region A is added, moved 50 pixels to the right with "Verschieben" and
# committed with the left button; "Rücknehmen" puts it back; a second "Verschieben" moved the same
# way and ended with the right button leaves it where it was. Checked on screenshots at the frame's
# right edge (x 579 before the move, 629 after it) and, at the end, through the exit code.
# Usage: farnwerk_transform_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
fail() { echo "farnwerk_transform_window: $*" >&2; [ -f "$out/farnwerk.log" ] && sed 's/^/  log: /' "$out/farnwerk.log" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run under Xvfb, as tools/test.sh does)"
for t in xdotool import convert; do command -v $t >/dev/null || fail "$t is missing"; done
rm -rf "$out" && mkdir -p "$out/run"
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
move() {  # move <dx> <dy> <n>: relative motion in n equal steps
  local dx=$1 dy=$2 n=$3 i
  for i in $(seq "$n"); do xdotool mousemove_relative -- $((dx / n)) $((dy / n)); sleep 0.05; done
  local rx=$((dx - dx / n * n)) ry=$((dy - dy / n * n))
  [ $rx -ne 0 ] || [ $ry -ne 0 ] && xdotool mousemove_relative -- $rx $ry
  sleep 0.2
}
click() { xdotool mousedown "${1:-1}"; sleep 0.15; xdotool mouseup "${1:-1}"; sleep 0.5; }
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
# 8 "Rücknehmen" (60, 564). The cursor starts at (500, 290); a command gives it back where it was.
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -441 86 11
click
shot added
edge added home

move 0 47 5
click             # "Verschieben": the cursor jumps onto the frame's far corner
move 50 0 10
click             # left button: commit
shot moved
edge moved moved

move 0 141 7
click             # "Rücknehmen"
shot undone
edge undone home

move 0 -141 7
click             # "Verschieben" again
move 50 0 10
shot dragging
edge dragging moved
click 3           # right button: cancel
shot cancelled
edge cancelled home

# The end service in the top bar's last quarter asks "Farnwerk beenden?"; Return answers "Ja".
move 640 -413 11
click
xdotool key --window "$wid" Return; sleep 0.3
# The region was changed: "Änderungen speichern?" follows; n answers "Nein".
xdotool key --window "$wid" n; sleep 0.3
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "farnwerk still runs after the click on the end quarter"
wait $pid
rc=$?
trap - EXIT
[ $rc -eq 0 ] || fail "exit code $rc, want 0"
echo "farnwerk_transform_window: region moved, undone, and a cancelled move left it in place; exit code 0"
