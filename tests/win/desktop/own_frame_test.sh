#!/usr/bin/env bash
# The window programs on an X display without a window manager: our own
# frame stays (the caption's blue in the top rows), dragging the caption
# moves the window by as much as the pointer moved, the minimise box turns
# the window into an icon at the bottom of the screen, and a click on the
# icon brings the window back. Screenshots are kept.
#
# Usage: own_frame_test.sh WKERFA ARTEFACT-DIRECTORY
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail

wkerfa="$(realpath "$1")" artefacts="$(realpath -m "$2")"
for tool in Xvfb xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"
work="$(mktemp -d /tmp/kerfa_frame.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

(cd "$work" && exec "$wkerfa") &
pids+=($!)
main=""
for _ in $(seq 150); do
  main="$(xdotool search --onlyvisible --name '^Kerfa File$' 2>/dev/null | head -n 1 || true)"
  [ -n "$main" ] && break
  sleep 0.1
done
[ -n "$main" ] || { echo "no window titled Kerfa File"; exit 1; }
sleep 0.5

where() { xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^ *Width/{w=$2} END{print x, y, w}'; }
mapped() { xwininfo -id "$main" | grep -q 'Map State: IsViewable'; }

import -window "$main" "$artefacts/own_frame.png"
read -r x y width < <(where)
navy="$(convert "$artefacts/own_frame.png" -crop "${width}x20+0+4" +repage -fill black +opaque 'rgb(0,0,128)' \
        -fill white -opaque 'rgb(0,0,128)' -format '%[fx:int(mean*w*h+0.5)]' info:)"
[ "$navy" -gt 1000 ] || fail "no caption of our own ($navy caption pixels)"

# The caption, grabbed between the system-menu box and the title, moves the
# window with the pointer.
xdotool mousemove $((x + 60)) $((y + 12)) mousedown 1 sleep 0.2 mousemove $((x + 110)) $((y + 52)) sleep 0.2 \
  mousemove $((x + 160)) $((y + 92)) sleep 0.2 mouseup 1
sleep 0.5
read -r nx ny _ < <(where)
[ "$nx" = $((x + 100)) ] && [ "$ny" = $((y + 80)) ] || fail "dragged from $x,$y to $nx,$ny, not by 100,80"

# The minimise box, left of the maximise box at the caption's right end.
box=$((20 - 1))
xdotool mousemove $((nx + width - 4 - box - box / 2)) $((ny + 4 + box / 2)) click 1
sleep 0.5
mapped && fail "the minimise box left the window on the screen"
import -window root "$artefacts/own_frame_icon.png"
xdotool mousemove 24 $((768 - 24)) click 1
sleep 0.5
mapped || fail "a click on the icon did not bring the window back"
import -window root "$artefacts/own_frame_restored.png"
exit $status
