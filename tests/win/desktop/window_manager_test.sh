#!/usr/bin/env bash
# The window programs under a real window manager: Xvfb with openbox, each
# program started on a file as a file manager's "Open with" starts it. The
# manager's view of the main window (xprop: WM_CLASS, _NET_WM_NAME,
# _NET_WM_PID, WM_CLIENT_MACHINE, _NET_WM_ICON at every size, fixed size),
# exactly one title bar (the top rows of our window hold no caption of our
# own), minimise through the manager and back (painted as before), and a
# dialog or message box transient for the main window, of the dialog type,
# inside the screen and centred on its owner. Then the scale: at 192 dpi
# (Xft.dpi or the screen's density) the main window is twice as large, at
# an Xft.dpi of 144 one and a half times. Every step waits on the manager's
# view of the window (framed, its state, the active window) or on its
# pixels, never on the clock. Screenshots are kept.
#
# Usage: window_manager_test.sh WKERFA WMENDRA KERFA X11-PROBE ARTEFACT-DIRECTORY
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail

wkerfa="$(realpath "$1")" wmendra="$(realpath "$2")" kerfa="$(realpath "$3")" probe="$(realpath "$4")"
artefacts="$(realpath -m "$5")"
for tool in Xvfb openbox xdotool xprop xwininfo xrdb import convert compare; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"

. "$(dirname "$0")/desktop_session.sh"

mkdir -p "$work/set"
head -c 1500001 /dev/urandom >"$work/set/source.bin"
(cd "$work/set" && "$kerfa" source.bin disk 700000 >/dev/null)
printf 'not a piece' >"$work/set/notes.txt"

check_program() {
  local program="$1" path="$2" title="$3" file="$4" class="$5" box_title="$6" centred="$7"
  shift 7
  (cd "$work" && exec "$path" "$work/set/$file") &
  local pid=$!
  pids+=($pid)
  local main
  main="$(window_of "$title" "$pid")"
  if [ -z "$main" ]; then
    fail "$program: no window titled $title ($(kill -0 "$pid" 2>/dev/null && echo running || echo ended);" \
         "windows: $(for id in $(xdotool search --name '^Kerfa|^Mendra' 2>/dev/null); do
                       xprop -id "$id" _NET_WM_PID WM_NAME | tr '\n' ' '
                       xwininfo -id "$id" | grep 'Map State' | tr '\n' ';'
                     done))"
    return
  fi
  wait_until "$program: the manager to take its window" managed "$main"
  local props
  props="$(xprop -len 1000000 -id "$main")"
  grep -q "^WM_CLASS(STRING) = \"$program\", \"$class\"\$" <<<"$props" || fail "$program: WM_CLASS"
  grep -q "^_NET_WM_NAME(UTF8_STRING) = \"$title\"\$" <<<"$props" || fail "$program: _NET_WM_NAME"
  grep -q "^_NET_WM_PID(CARDINAL) = $pid\$" <<<"$props" || fail "$program: _NET_WM_PID"
  grep -q "^WM_CLIENT_MACHINE(STRING) = \"$(hostname)\"\$" <<<"$props" || fail "$program: WM_CLIENT_MACHINE"
  for size in 16 24 32 48 64 128 256; do
    grep -q "Icon ($size x $size)" <<<"$props" || fail "$program: no $size-pixel _NET_WM_ICON"
  done
  grep -q "program specified minimum size" <<<"$props" && grep -q "program specified maximum size" <<<"$props" ||
    fail "$program: no fixed size hints"
  grep -q "user specified location" <<<"$props" && fail "$program: main window at a fixed position"

  # The manager's frame is the only title bar: our active caption's blue
  # is nowhere in the top rows of our window.
  xdotool windowactivate "$main"
  wait_until "$program: its window active" active "$main"
  snap "$main" "$artefacts/${program}_managed.png"
  local width
  width="$(xwininfo -id "$main" | sed -n 's/^ *Width: //p')"
  [ "$(count_colour "$artefacts/${program}_managed.png" "${width}x20+0+0" 'rgb(0,0,128)')" = 0 ] ||
    fail "$program: a caption of our own under the manager's"

  # Minimised through the manager the window is an icon; opened again it
  # is all there, as it was before.
  xdotool windowminimize "$main"
  wait_until "$program: an icon after minimise" in_state "$main" Iconic
  xdotool windowactivate "$main"
  wait_until "$program: restored" in_state "$main" Normal
  wait_until "$program: painted again after restore" painted_as "$main" "$artefacts/${program}_managed.png" \
    "$artefacts/${program}_restored.png"
  wait_until "$program: its window active again" active "$main"

  # A report: its box belongs to the main window, is a dialog, lies on the
  # screen and is centred on the main window.
  "$@"
  local box
  box="$(window_of "$box_title")"
  if [ -z "$box" ]; then
    fail "$program: no message box"
  else
    wait_until "$program: the manager to take the box" managed "$box"
    snap root "$artefacts/${program}_message_box.png"
    xprop -id "$box" WM_TRANSIENT_FOR | grep -q "$(printf '0x%x' "$main")" || fail "$program: box not transient for the main window"
    xprop -id "$box" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG || fail "$program: box not a dialog"
    local geometry
    geometry="$(xwininfo -id "$box"; xwininfo -id "$main")"
    read -r bx by bw bh mx my mw mh < <(awk '/Absolute upper-left X/{print $4} /Absolute upper-left Y/{print $4}
                                               /^ *Width/{print $2} /^ *Height/{print $2}' <<<"$geometry" |
                                        awk 'NR<=2{p[NR]=$1} NR==3||NR==4{q[NR]=$1} NR>4{r[NR]=$1}
                                             END{print p[1],p[2],q[3],q[4],r[5],r[6],r[7],r[8]}')
    [ "$bx" -ge 0 ] && [ "$by" -ge 0 ] && [ $((bx + bw)) -le 1024 ] && [ $((by + bh)) -le 768 ] ||
      fail "$program: box at $bx,$by ${bw}x$bh leaves the screen"
    local dx=$(((bx + bw / 2) - (mx + mw / 2))) dy=$(((by + bh / 2) - (my + mh / 2)))
    if [ "$centred" = yes ]; then
      [ "${dx#-}" -le 30 ] && [ "${dy#-}" -le 30 ] || fail "$program: box not centred on its owner ($dx, $dy)"
    fi
    xdotool key Return
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The manager has framed the window and set it to the normal state.
managed() {
  local state
  state="$(xprop -id "$1" WM_STATE _NET_FRAME_EXTENTS 2>/dev/null)" || return 1
  grep -q 'window state: Normal' <<<"$state" && grep -q '^_NET_FRAME_EXTENTS(CARDINAL) = ' <<<"$state"
}
in_state() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: $2"; }
active() { xprop -root _NET_ACTIVE_WINDOW | grep -qw "$(printf '0x%x' "$1")"; }
# The window's pixels within 100 of a screenshot's.
painted_as() { # window screenshot new-screenshot
  local changed
  import -window "$1" "$3" || return 1
  changed="$(compare -metric AE "$2" "$3" null: 2>&1 || true)"
  [ "${changed%% *}" -le 100 ] 2>/dev/null
}
restored_twice() { [ "$(grep -c 'WM_SIZE restored' "$1")" -ge 2 ]; }

# The reports: Accept with the output pattern still in place opens the
# "Error" dialog, centred on the main window; a file that is not a piece
# typed in opens a message box (placed by the message box's own rule).
press_accept() { xdotool key --delay 80 Tab Tab Tab Tab Tab space; }
type_other_file() {
  xdotool key --delay 50 End shift+Home Delete
  xdotool type --delay 60 'notes.txt'
}
start_desktop 96 1024x768 openbox
check_program wkerfa "$wkerfa" "Kerfa File" source.bin Wkerfa Error yes press_accept
check_program wmendra "$wmendra" "Mendra File" disk.002 Wmendra "Mendra File Message" no type_other_file

# The program's own view of minimising through the manager: WM_SIZE
# SIZE_MINIMIZED with IsIconic, then SIZE_RESTORED with its client size.
"$probe" >"$work/probe.out" &
pids+=($!)
probe_window="$(window_of "X11 Probe" $!)"
if [ -z "$probe_window" ]; then
  fail "probe: no window"
else
  wait_until "probe: the manager to take its window" managed "$probe_window"
  xdotool windowminimize "$probe_window"
  wait_until "probe: told it is minimised" grep -q 'WM_SIZE minimized' "$work/probe.out"
  grep -qx 'WM_SIZE minimized 0x0 iconic=1' "$work/probe.out" || fail "probe: not told it is an icon"
  xdotool windowactivate "$probe_window"
  wait_until "probe: told it is restored" restored_twice "$work/probe.out"
  tail -n 1 "$work/probe.out" | grep -qx 'WM_SIZE restored [1-9][0-9]*x[1-9][0-9]* iconic=0' ||
    fail "probe: not told it is restored ($(tr '\n' ';' <"$work/probe.out"))"
fi

# The scale follows Xft.dpi, else the screen's density, unless KERFA_SCALE
# says otherwise: the main window's size against the one at 96 dpi.
size_at() {
  local scale="$1" shot="${2:-}"
  (cd "$work" && KERFA_SCALE="$scale" exec "$wkerfa" "$work/set/source.bin") &
  local pid=$!
  pids+=($pid)
  local main size=""
  main="$(window_of "Kerfa File" "$pid")"
  if [ -z "$main" ]; then
    echo "no window: wkerfa $(kill -0 "$pid" 2>/dev/null && echo running || echo ended);" \
         "$(xdotool search --name '^Kerfa' 2>/dev/null | while read -r id; do
              xprop -id "$id" _NET_WM_PID | tr '\n' ' '; xwininfo -id "$id" | grep 'Map State' | tr '\n' ';'
            done)" >&2
  else
    wait_until "wkerfa at $scale: the manager to take its window" managed "$main"
    size="$(xwininfo -id "$main" | awk '/^ *Width/{w=$2} /^ *Height/{h=$2} END{print w, h}')"
    [ -z "$shot" ] || snap "$main" "$artefacts/$shot"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # The size last, so that the caller goes on once all this is done.
  [ -n "$size" ] && echo "$size"
}
read -r base_w base_h < <(size_at "") || fail "no main window at 96 dpi"
while read -r dpi xft scale factor name; do
  start_desktop "$dpi" 3840x2160 openbox
  [ "$xft" = - ] || echo "Xft.dpi: $xft" | xrdb -merge
  [ "$scale" = - ] && scale=""
  read -r w h < <(size_at "$scale" "wkerfa_$name.png") || { fail "$name: no main window"; continue; }
  awk -v w="$w" -v h="$h" -v bw="$base_w" -v bh="$base_h" -v f="$factor" \
    'BEGIN { exit !(w >= bw * f * 0.92 && w <= bw * f * 1.08 && h >= bh * f * 0.92 && h <= bh * f * 1.08) }' ||
    fail "$name: ${w}x$h against ${base_w}x$base_h at 96 dpi, not $factor times"
done <<'ROWS'
192 192 - 2 xft_192
192 - - 2 density_192
96 144 - 1.5 xft_144
192 192 1 1 kerfa_scale_1
ROWS
exit $status
