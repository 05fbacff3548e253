#!/usr/bin/env bash
# The real-window test: opens the probe program in an X window (under an
# Xvfb of its own when DISPLAY is not set), types into its edit field, which
# has the focus from the start, clicks into the field and types more with
# xdotool, clicks its button, checks the WM_COMMAND the program
# reports, takes a screenshot with the X tools, closes the window with a
# double click on its system-menu box and checks the exit status.
# Usage: run_xvfb.sh PROBE [SCREENSHOT.png]; XVFB_DEPTH (default 24) sets the
# depth of the Xvfb it starts (16: a 5-6-5 visual the pixels are converted to).
set -euo pipefail
probe=$1
shot=${2:-$(mktemp --suffix=.png)}
for tool in Xvfb xdotool xwd convert; do
  command -v "$tool" >/dev/null || { echo "missing $tool (packages xvfb, xdotool, x11-apps, imagemagick)"; exit 1; }
done

pids=()
work=$(mktemp -d)
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "$*"; exit 1; }
source "$(dirname "$0")/../win/real_window.sh"

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number, so tests that
  # start servers at the same time do not collide.
  start_xvfb "800x600x${XVFB_DEPTH:-24}"
  pids+=("$xvfb_pid")
fi

out="$work/probe.out"
"$probe" >"$out" &
probe_pid=$!
pids+=($probe_pid)
wid="$(window_of 'X11 Probe')"
# Shown, the window takes the keyboard focus itself.
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]; }
wait_until "the probe's window to have the keyboard" has_focus

# The client area starts inside the 4-pixel frame and the 20-pixel caption.
# Typing before any click, the pointer off the window: the field has had the
# focus since the window was created, so the window must have the keyboard.
xdotool mousemove 790 590
xdotool type --delay 30 'ab'
xdotool mousemove --window "$wid" 64 86 click 1      # into the edit field at (10, 50)
xdotool type --delay 30 ':c'
xdotool mousemove --window "$wid" 64 49 click 1      # the button at (10, 10), 100 x 30
wait_until "the probe's WM_COMMAND" grep -q WM_COMMAND "$out"
expected='WM_COMMAND 5 button 0 text=AB:C'
grep -qx "$expected" "$out" || { echo "expected '$expected', got:"; cat "$out"; exit 1; }

xwd -root -silent | convert xwd:- "$shot"
[ -s "$shot" ] || { echo "no screenshot"; exit 1; }
# The caption of the active window is navy (0, 0, 128) on every visual.
eval "$(xdotool getwindowgeometry --shell "$wid")"
caption=$(convert "$shot" -format "%[pixel:p{$((X + 100)),$((Y + 14))}]" info:)
read -r red green blue < <(echo "$caption" | tr -c '0-9\n' ' ')
[ "$red" -lt 16 ] && [ "$green" -lt 16 ] && [ "$blue" -gt 112 ] && [ "$blue" -lt 144 ] ||
  { echo "the caption is $caption, not navy"; exit 1; }

xdotool mousemove --window "$wid" 12 14 click --repeat 2 --delay 80 1
status=0
ended() { ! kill -0 "$probe_pid" 2>/dev/null; }
wait_until "the probe to end" ended
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || { echo "the probe ended with status $status"; exit 1; }
echo "ok: $expected; screenshot $shot"
