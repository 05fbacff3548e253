#!/usr/bin/env bash
# The window programs on an X display without a window manager: our own
# frame stays (the caption's blue in the top rows), dragging the caption
# moves the window by as much as the pointer moved, the minimise box turns
# the window into an icon at the bottom of the screen, and a click on the
# icon brings the window back. Each step waits on the window's pixels, place
# or map state, never on the clock. Screenshots are kept.
#
# Usage: own_frame_test.sh WKERFA ARTEFACT-DIRECTORY
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail

wkerfa="$(realpath "$1")" artefacts="$(realpath -m "$2")"
for tool in Xvfb xdotool xwininfo import convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"
. "$(dirname "$0")/desktop_session.sh"
start_desktop 96 1024x768

(cd "$work" && exec "$wkerfa") &
pids+=($!)
main="$(window_of "Kerfa File")"
[ -n "$main" ] || { echo "no window titled Kerfa File"; exit 1; }

where() { xwininfo -id "$main" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /^ *Width/{w=$2} END{print x, y, w}'; }
mapped() { xwininfo -id "$main" | grep -q 'Map State: IsViewable'; }
unmapped() { ! mapped; }
at() { read -r nx ny _ < <(where); [ "$nx" = "$1" ] && [ "$ny" = "$2" ]; }

read -r x y width < <(where)
own_caption() {
  import -window "$main" "$artefacts/own_frame.png"
  navy="$(count_colour "$artefacts/own_frame.png" "${width}x20+0+4" 'rgb(0,0,128)')"
  [ "$navy" -gt 1000 ]
}
wait_until "a caption of our own" own_caption

# The caption, grabbed between the system-menu box and the title, moves the
# window with the pointer, one step at a time as a hand moves it: each step
# waits for the window to follow before the next.
xdotool mousemove $((x + 60)) $((y + 12)) mousedown 1
for step in 1 2; do
  xdotool mousemove $((x + 60 + 50 * step)) $((y + 12 + 40 * step))
  wait_until "the window dragged from $x,$y by $((50 * step)),$((40 * step))" at $((x + 50 * step)) $((y + 40 * step))
done
xdotool mouseup 1
read -r nx ny _ < <(where)

# The minimise box, left of the maximise box at the caption's right end.
box=$((20 - 1))
xdotool mousemove $((nx + width - 4 - box - box / 2)) $((ny + 4 + box / 2)) click 1
wait_until "the minimise box to take the window off the screen" unmapped
snap root "$artefacts/own_frame_icon.png"
xdotool mousemove 24 $((768 - 24)) click 1
wait_until "a click on the icon to bring the window back" mapped
snap root "$artefacts/own_frame_restored.png"
exit $status
