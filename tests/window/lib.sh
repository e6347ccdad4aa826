# Shared by the window tests; sourced, not run. Before sourcing, a script sets
#   me          its name, the prefix of its messages
#   out         its output directory
#   report      the file whose lines a failure shows (optional), report_tag their prefix ("log")
# Helpers that act on the program's window need $pid and $wid (start_program, find_window).

fail() {
  echo "$me: $*" >&2
  [ -n "${report:-}" ] && [ -f "$report" ] && sed "s/^/  ${report_tag:-log}: /" "$report" >&2
  exit 1
}

# need_tools <tool>...: a display and the named tools.
need_tools() {
  [ -n "${DISPLAY:-}" ] || fail "DISPLAY is not set (run under Xvfb, as tools/test.sh does)"
  local t
  for t in "$@"; do command -v "$t" >/dev/null || fail "$t is missing"; done
}

# A run directory of farnwerk's own in $out/run, so nothing is left beside the build's.
farnwerk_run_dir() {
  rm -rf "$out" && mkdir -p "$out/run"
  cp -r "$1/bgi" "$1/Farben.tab" "$1/help.hlp" "$out/run/" && mkdir -p "$out/run/ifs" "$out/run/rgb" \
    || fail "cannot assemble the run directory"
}

# start_program <program> <log>: runs it in $out/run with its output in <log>; sets pid. The
# program is stopped when the script ends early.
start_program() {
  (cd "$out/run" && exec "$1") >"$2" 2>&1 </dev/null &
  pid=$!
  trap stop_program EXIT
}
# farnwerk ends at once on SIGTERM; farbtopf's window backend turns it into a quit request. The
# KILL is for a program stuck anyway, which would otherwise hang until CTest's timeout.
stop_program() {
  kill "$pid" 2>/dev/null
  for _ in $(seq 10); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
}

# find_window <what> [settle]: waits for the visible window of $pid, then settle seconds (0.5);
# sets wid.
find_window() {
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "$1 ended before its window showed"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no window of $1 found"
  sleep "${2:-0.5}"
}

# main_screen: waits until farnwerk's title has given way to the main screen (the top bar's grey
# at 400, 15) and the screen is drawn whole (a second shot shows the same), then puts the pointer
# where the program's cursor starts (500, 290): the pointer is free, and the cursor stands where
# it is.
main_screen() {
  await main_screen_wait top_bar main_screen_wait
  cp "$out/main_screen_wait.png" "$out/main_screen_before.png"
  await main_screen_wait settled
  local s=${scale:-1}
  xdotool mousemove --window "$wid" $((500 * s)) $((290 * s)); sleep 0.2
}
top_bar() { [ "$(srgb_at "$1" 400 15)" = "srgb(174,174,174)" ] || fail "the main screen did not follow the title"; }
settled() {  # the shot main_screen_wait equals the one before it, else it becomes the one before
  (same_screen main_screen_wait main_screen_before) >/dev/null 2>&1 && return 0
  cp "$out/main_screen_wait.png" "$out/main_screen_before.png"
  fail "the main screen did not come to rest"
}

# shot <name>: the window's client area as the 800 x 600 logical screen in 8-bit RGB in
# $out/<name>.png; a window at a scale of $scale (default 1) is sampled down.
shot() {
  local s=${scale:-1}
  import -window "$wid" "$out/$1_raw.png" || fail "import could not take the screenshot $1"
  convert "$out/$1_raw.png" -crop $((800 * s))x$((600 * s))+0+0 +repage -sample 800x600 \
    -type TrueColor -depth 8 "PNG24:$out/$1.png" || fail "convert $1"
}
srgb_at() { convert "$out/$1.png" -format "%[pixel:p{$2,$3}]" info:; }  # srgb_at <shot> <x> <y>
pixel() { srgb_at "$@"; }  # pixel <shot> <x> <y>; a script may give it a format of its own

# Waiting for what the program shows ---------------------------------------------------------------
# A step that needs the program to have done the one before (a check of the screen, a key for a
# question, motion after a command that puts the pointer back) waits for it to show instead of for
# a time. await takes the shot again and again until the check passes on it; after a minute (a
# hung program, not a slow one: a busy machine may take its time) the check's own failure stands.
await() {  # await <shot> <check> [args...]: the check runs as "<check> [args...]" after each shot
  local name=$1 end=$((SECONDS + 60))
  shift
  while :; do
    shot "$name"
    ("$@") >/dev/null 2>&1 && return 0
    [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  "$@"
}
# await_file <path> <what>: waits up to a minute for the file to exist.
await_file() {
  local end=$((SECONDS + 60))
  until [ -e "$1" ]; do
    [ "$SECONDS" -lt "$end" ] || fail "$2"
    sleep 0.1
  done
}

# Checks for await (each fails through fail) ------------------------------------------------------
part() { convert "$out/$1.png" -crop "$2" +repage -format '%#' info:; }  # part <shot> <geometry>: its signature
same_part() {  # same_part <shot> <other shot> <geometry>
  [ "$(part "$1" "$3")" = "$(part "$2" "$3")" ] || fail "$1 differs from $2 in $3"
}
other_part() {  # other_part <shot> <other shot> <geometry>
  [ "$(part "$1" "$3")" != "$(part "$2" "$3")" ] || fail "$1 equals $2 in $3"
}
same_screen() {  # same_screen <shot> <other shot>
  local d; d=$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 | cut -d' ' -f1)
  [ "$d" = 0 ] || fail "$1 differs from $2 in $d pixels"
}
other_screen() {  # other_screen <shot> <other shot>
  local d; d=$(compare -metric AE "$out/$1.png" "$out/$2.png" null: 2>&1 | cut -d' ' -f1)
  [ "$d" != 0 ] || fail "$1 equals $2"
}
# button_up <shot> <x> <y>: the menu button centred at (x, y) is raised again, as in the shot
# "start" (its left part, away from the cursor that comes back onto the button after a command):
# a command has finished and put the cursor back.
button_up() { same_part "$1" start "28x26+$(($2 - 48))+$(($3 - 13))"; }
# cursor_at <shot> <x> <y>: the arrow's tip is exactly at (x, y) of a white background: black
# there and inside the arrow, white just left of and above the tip.
cursor_at() {
  local tip in left up black="srgb(0,0,0)" white="srgb(255,255,255)"
  tip=$(srgb_at "$1" "$2" "$3") in=$(srgb_at "$1" $(($2 + 3)) $(($3 + 3)))
  left=$(srgb_at "$1" $(($2 - 1)) "$3") up=$(srgb_at "$1" "$2" $(($3 - 1)))
  [ "$tip" = "$black" ] && [ "$in" = "$black" ] && [ "$left" = "$white" ] && [ "$up" = "$white" ] \
    || fail "$1: the cursor's tip is not at ($2, $3) (tip $tip, inside $in, left $left, above $up)"
}
# cursor_on <shot> <x> <y>: the cursor's arrow stands at (x, y) of the white work area.
cursor_on() {
  [ "$(srgb_at "$1" $(($2 + 3)) $(($3 + 3)))" = "srgb(0,0,0)" ] && [ "$(srgb_at "$1" $(($2 + 5)) $(($3 + 5)))" = "srgb(0,0,0)" ] \
    || fail "$1: the cursor is not at ($2, $3)"
}
# faces <shot> <colour> <what> <"x y">...: a window's face colour at every point given.
faces() {
  local shot=$1 colour=$2 what=$3 p
  shift 3
  for p in "$@"; do
    [ "$(srgb_at "$shot" ${p% *} ${p#* })" = "$colour" ] || fail "$shot: no $what at ($p)"
  done
}
# asks <shot> [wide]: a question or message stands in the work area's middle (its face at points
# every such window covers); wide: one as wide as the end question with its three buttons.
asks() { faces "$1" "srgb(215,215,215)" question "525 270" "440 300" "610 300" ${2:+"380 300" "660 300"}; }
# edits <shot>: the one-line edit window ("Speichern unter") stands.
edits() { faces "$1" "srgb(231,231,231)" "edit window" "270 175" "530 175" "270 250"; }
# end_unsaved <name>: with the pointer on the top bar's end quarter, clicks it and answers
# "Verwerfen" (v) to the one end question "Farnwerk beenden: Änderungen speichern?" once it stands.
end_unsaved() {
  click
  await "$1_beenden" asks "$1_beenden" wide
  xdotool key --window "$wid" v
}

# The live picture in the work area, read as the set of its green pixels (frames, marks and the
# cursor are not green).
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

move() {  # move <dx> <dy> <n>: relative motion in n equal steps (the window reads relative motion)
  local dx=$1 dy=$2 n=$3 i
  for i in $(seq "$n"); do xdotool mousemove_relative -- $((dx / n)) $((dy / n)); sleep 0.05; done
  local rx=$((dx - dx / n * n)) ry=$((dy - dy / n * n))
  [ $rx -ne 0 ] || [ $ry -ne 0 ] && xdotool mousemove_relative -- $rx $ry
  sleep 0.2
}
click() { xdotool mousedown "${1:-1}"; sleep 0.15; xdotool mouseup "${1:-1}"; sleep 0.5; }  # click [button]

# expect_exit_0 <message>: waits for $pid to end, fails with the message if it still runs after
# a minute (a hung program, not a slow one: a busy machine may take its time), then wants exit
# code 0.
expect_exit_0() {
  local code=
  for _ in $(seq 600); do
    if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; code=$?; break; fi
    sleep 0.1
  done
  [ -n "$code" ] || fail "$1"
  trap - EXIT
  [ "$code" = 0 ] || fail "exit code $code, want 0"
}
