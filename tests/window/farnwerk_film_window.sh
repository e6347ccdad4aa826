#!/usr/bin/env bash
# Farnwerk in a real window, a film: an .mfs with two keyframes (written by farnwerk-render from
# a flame animation) loaded, the live picture switched on, one keyframe more set with
# "Schlüsselbild setzen" at the time offered, and "Film abspielen": the work area changes while
# the film runs, a key ends it, and the end service asks about the changed model.
# Usage: farnwerk_film_window.sh <run dir> <output dir>
set -u
rundir=$(cd "$1" && pwd) out=$2
me=farnwerk_film_window report=$out/farnwerk.log
. "$(dirname "$0")/lib.sh"
need_tools xdotool import convert compare
farnwerk_run_dir "$rundir"

flamme() {  # flamme <time> <coefs of the first map> <rotate>
  cat <<EOT
<flame name="k" time="$1" size="320 240" center="0 0" scale="80" rotate="$3" quality="20">
 <xform weight="0.33" color="0" linear="1" coefs="$2"/>
 <xform weight="0.33" color="0.5" linear="1" coefs="0.5 0 0 0.5 0.5 -0.5"/>
 <xform weight="0.33" color="1" linear="1" coefs="0.5 0 0 0.5 0 0.5"/>
</flame>
EOT
}
{ echo "<flames>"; flamme 0 "0.5 0 0 0.5 -0.5 -0.5" 0; flamme 90 "0 0.5 -0.5 0 -0.5 -0.5" 30; echo "</flames>"; } >"$out/anim.flame"
"$rundir/farnwerk-render" "$out/anim.flame" -o "$out/run/ifs/film.mfs" || fail "farnwerk-render could not write the film"

start_program "$rundir/farnwerk" "$out/farnwerk.log"
find_window farnwerk
main_screen
xdotool mousemove_relative -- 1 0; sleep 0.1   # gives the window the pointer
move -1 0 1
await start cursor_at start 500 290

# Datei (100, 15) -> "Laden..." -> film.mfs, the list's first entry (420, 97).
move -400 -275 11; click
move 0 50 3; click
await liste other_screen liste start
move 320 32 5; click
await geladen other_screen geladen liste
# Bild (300, 15) -> "Attraktor zeigen" (y 45).
move -120 -82 5; click
move 0 30 3; click
sleep 1.5
# Bild -> "Schlüsselbild setzen" (y 165): the time offered (a second after the last) taken.
move 0 -30 3; click
move 0 150 5; click
await zeit edits zeit
xdotool key --window "$wid" Return
sleep 1
# Bild -> "Film abspielen" (y 205): two shots while it runs differ in the work area.
move 0 -150 5; click
move 0 190 5; click
sleep 0.5
shot film_a
sleep 1.0
shot film_b
other_part film_b film_a 540x540+255+35
xdotool key --window "$wid" space
sleep 1
kill -0 "$pid" 2>/dev/null || fail "farnwerk ended while the film played"

# Ende (700, 15): the model changed (a keyframe set), so the end service asks; v discards.
move 400 -190 11
end_unsaved ende
expect_exit_0 "farnwerk still runs after the click on the end quarter"
echo "farnwerk_film_window: a film loaded, a keyframe set, the work area changing while it plays; exit code 0"
