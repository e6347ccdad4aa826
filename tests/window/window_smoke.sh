#!/usr/bin/env bash
# Smoke test of the window backend under a real display (tools/test.sh provides one):
# starts window_probe, moves the free pointer, clicks, presses F1 and types "ä", takes a screenshot of
# the window and compares it pixel for pixel with the probe's own dump of the screen as shown (with
# a picture layer under a frame that needs contrast).
# Usage: window_smoke.sh <window_probe> <run dir> <output dir>
set -u
probe=$1 rundir=$2 out=$3
me=window_smoke report=$out/state report_tag=state
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare identify
rm -rf "$out" && mkdir -p "$out"

(cd "$rundir" && exec "$probe" smoke "$out") >"$out/probe.log" 2>&1 &
pid=$!
trap 'touch "$out/stop"; sleep 0.3; kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT

# Waits until the probe has written the word to its state file.
reached() {
  for _ in $(seq "${2:-100}"); do
    grep -qx "$1" "$out/state" 2>/dev/null && return 0
    kill -0 $pid 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

reached ready 100 || fail "the probe did not open its window"
wid=$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -1)
[ -n "$wid" ] || fail "no window of the probe found"

# The pointer is free: the probe put it on (400, 300), and its motion is the difference of its
# positions. The first click reaches the probe (nothing captures the pointer).
xdotool mousemove --window "$wid" 400 300; sleep 0.2
xdotool mousemove_relative -- 5 5; sleep 0.2
xdotool mousemove_relative -- 12 7; sleep 0.2
xdotool mousedown 1; sleep 0.15; xdotool mouseup 1
reached clicked 20 || fail "the probe saw no click"

xdotool key --window "$wid" F1
sleep 0.2
xdotool key --window "$wid" adiaeresis
reached dumped 50 || fail "keys not as expected: got $(cat "$out/keys" 2>/dev/null), want 0 59 132"

motion=$(cat "$out/motion")
[ "$motion" = "17 12" ] || fail "motion read by the probe: $motion, want 17 12 (from 400, 300 to 417, 312)"

# The client area at 1x is the 800 x 600 logical screen; compare both as plain 8-bit RGB. The
# window shows the dumped screen once the probe has presented it after the dump.
convert "$out/dump.png" -type TrueColor -depth 8 "PNG24:$out/dump_rgb.png" || fail "convert dump"
shows_dump() {
  local size diff
  size=$(convert "$out/shot_rgb_raw.png" -crop 800x600+0+0 +repage -format '%wx%h' info:)
  [ "$size" = 800x600 ] || fail "screenshot is $size, not 800x600"
  diff=$(compare -metric AE "$out/shot_rgb.png" "$out/dump_rgb.png" "$out/diff.png" 2>&1)
  [ "$diff" = 0 ] || fail "screenshot differs from the dump in $diff pixels (see $out/diff.png)"
}
await shot_rgb shows_dump
# Over the white picture the white frame shows black, the inside of the white block stays white.
for p in "620 350" "700 350" "760 330"; do
  [ "$(pixel shot_rgb ${p% *} ${p#* })" = "srgb(0,0,0)" ] || fail "the frame over the picture at ($p) is not black"
done
[ "$(pixel shot_rgb 710 350)" = "srgb(255,255,255)" ] || fail "the block's inside over the picture is not white"
echo "window_smoke: screenshot matches the dump; keys $(cat "$out/keys"); motion $(cat "$out/motion")"
