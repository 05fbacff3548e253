#!/usr/bin/env bash
# The real wmendra in a real X window: Xvfb, a set cut by kerfa, the first
# piece typed into the input name field, Accept pressed from the keyboard,
# the joined file compared with the source, and File, Exit. Screenshots of
# the main window before and after the join are kept as artefacts.
#
# Usage: wmendra_xvfb_test.sh path/to/wmendra path/to/kerfa artefact-directory
# Exits 77 (skipped) when Xvfb or xdotool is not installed.
set -euo pipefail

wmendra="$(realpath "$1")" kerfa="$(realpath "$2")" artefacts="$(realpath -m "$3")"
for tool in Xvfb xdotool xwd convert; do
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

# A display number nobody uses: Xvfb writes the one it took to fd 3.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
display_number="$(head -n 1 "$work/display")"
[ -n "$display_number" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$display_number"

# Three pieces of a file with a name of odd length and an odd size, in the
# folder where wmendra starts.
set="$work/set"
mkdir -p "$set/src"
head -c 2000001 /dev/urandom >"$set/src/report.txt"
(cd "$set" && "$kerfa" src/report.txt REPORT 700000 >/dev/null)
[ -f "$set/REPORT.003" ] || { echo "kerfa wrote no set"; exit 1; }

(cd "$set" && exec "$wmendra") &
wmendra_pid=$!
window=""
for _ in $(seq 50); do
  window="$(xdotool search --onlyvisible --name '^Mendra File$' 2>/dev/null | head -n 1 || true)"
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "no window titled Mendra File"; exit 1; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 0.5

# The focus starts in the input name field, which holds "*.001": the name
# of the first piece replaces it; then Tab over the input list, the output
# name and the output list to Accept, which Space presses.
xdotool key --delay 50 End shift+Home Delete
xdotool type --delay 30 'REPORT.001'
sleep 0.5
xwd -silent -id "$window" | convert xwd:- "$artefacts/wmendra_x11_main.png"
xdotool key --delay 100 Tab Tab Tab Tab space

joined=""
for _ in $(seq 100); do
  joined="$(find "$set" -maxdepth 1 -iname report.txt | head -n 1)"
  if [ -n "$joined" ] && cmp -s "$joined" "$set/src/report.txt"; then
    break
  fi
  sleep 0.2
done
xwd -silent -id "$window" | convert xwd:- "$artefacts/wmendra_x11_joined.png"
[ -n "$joined" ] || { echo "no output file"; ls -l "$set"; exit 1; }
cmp "$joined" "$set/src/report.txt"

# File, Exit from the keyboard ends the program; should the join still be
# returning, as soon as it has.
xdotool key --delay 100 alt+f x
for _ in $(seq 50); do
  kill -0 "$wmendra_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$wmendra_pid" 2>/dev/null && { echo "wmendra did not end on File, Exit"; exit 1; }
wait "$wmendra_pid" || { echo "wmendra ended with status $?"; exit 1; }
wmendra_pid=""
echo "joined $(stat -c %s "$joined") bytes under $DISPLAY"
