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
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number, so tests that
  # start servers at the same time do not collide.
  numfile=$(mktemp)
  Xvfb -displayfd 5 -noreset -screen 0 "800x600x${XVFB_DEPTH:-24}" -nolisten tcp 5>"$numfile" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.05; done
  [ -s "$numfile" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(tr -d '[:space:]' <"$numfile")"
  rm -f "$numfile"
fi

out=$(mktemp)
"$probe" >"$out" &
probe_pid=$!
pids+=($probe_pid)
wid=""
for _ in $(seq 50); do
  wid=$(xdotool search --name '^X11 Probe$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "the probe's window did not appear"; exit 1; }
sleep 0.3

# The client area starts inside the 4-pixel frame and the 20-pixel caption.
# Typing before any click, the pointer off the window: the field has had the
# focus since the window was created, so the window must have the keyboard.
xdotool mousemove 790 590
xdotool type --delay 30 'ab'
xdotool mousemove --window "$wid" 64 86 click 1      # into the edit field at (10, 50)
xdotool type --delay 30 ':c'
xdotool mousemove --window "$wid" 64 49 click 1      # the button at (10, 10), 100 x 30
for _ in $(seq 30); do grep -q WM_COMMAND "$out" && break; sleep 0.1; done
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
for _ in $(seq 50); do kill -0 "$probe_pid" 2>/dev/null || break; sleep 0.1; done
wait "$probe_pid" || status=$?
[ "$status" -eq 0 ] || { echo "the probe ended with status $status"; exit 1; }
echo "ok: $expected; screenshot $shot"
