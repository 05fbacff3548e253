#!/usr/bin/env bash
# The real wmendra in a real X window: Xvfb, a set cut by kerfa, the first
# piece typed into the input name field, Accept pressed from the keyboard,
# the joined file compared with the source, and File, Exit. Screenshots of
# the main window before and after the join are kept as artefacts.
#
# Usage: wmendra_xvfb_test.sh path/to/wmendra path/to/kerfa artefact-directory
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
# Each step waits on what it needs (the window, the joined file, the
# program's end), never on the clock.
set -euo pipefail

wmendra="$(realpath "$1")" kerfa="$(realpath "$2")" artefacts="$(realpath -m "$3")"
for tool in Xvfb xdotool convert import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"

work="$(mktemp -d /tmp/wmx.XXXXXX)"
xvfb_pid="" wmendra_pid=""
cleanup() {
  [ -n "$wmendra_pid" ] && kill "$wmendra_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/../real_window.sh"
start_xvfb 1024x768x24

# Three pieces of a file with a name of odd length and an odd size, in the
# folder where wmendra starts.
set="$work/set"
mkdir -p "$set/src"
head -c 2000001 /dev/urandom >"$set/src/report.txt"
(cd "$set" && "$kerfa" src/report.txt REPORT 700000 >/dev/null)
[ -f "$set/REPORT.003" ] || { echo "kerfa wrote no set"; exit 1; }

(cd "$set" && exec "$wmendra") &
wmendra_pid=$!
window="$(window_of 'Mendra File')"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The focus starts in the input name field, which holds "*.001": the name
# of the first piece replaces it; then Tab over the input list, the output
# name and the output list to Accept, which Space presses.
xdotool key End shift+Home Delete
xdotool type 'REPORT.001'
snap "$window" "$artefacts/wmendra_x11_main.png"
xdotool key Tab Tab Tab Tab space

joined_whole() {
  joined="$(find "$set" -maxdepth 1 -iname report.txt | head -n 1)"
  [ -n "$joined" ] && cmp -s "$joined" "$set/src/report.txt"
}
wait_until "the joined file equal to its source" joined_whole
snap "$window" "$artefacts/wmendra_x11_joined.png"

# File, Exit from the keyboard ends the program; should the join still be
# returning, as soon as it has.
xdotool key alt+f x
ended() { ! kill -0 "$wmendra_pid" 2>/dev/null; }
wait_until "wmendra to end on File, Exit" ended
wait "$wmendra_pid" || { echo "wmendra ended with status $?"; exit 1; }
wmendra_pid=""
echo "joined $(stat -c %s "$joined") bytes under $DISPLAY"
