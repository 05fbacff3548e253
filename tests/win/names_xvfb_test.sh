#!/usr/bin/env bash
# The real wkerfa and wmendra in X windows with the names of a Linux disk:
# "Résumé 2024.pdf", "데이터.bin" and a 150-character name, each chosen by
# double-click and by typing, split by wkerfa (Enter in the base-name field
# presses Accept) and joined by wmendra back to the name and bytes (part
# "names"); a name copied in wkerfa and pasted into wmendra's output field
# (the X CLIPBOARD between two programs), another selected there and pasted
# with the middle button (PRIMARY) (part "selections"); Escape during a run,
# a wheel notch over a 200-file list and a long message that wraps (part
# "run"). Each part has an X server of its own, so they run side by side.
# Every step waits on what it needs (a window, a file, the progress window
# gone, pixels that stopped changing), never on the clock; clicks land where
# window_points, from the shell's layout, says the controls are. Screenshots
# are kept as artefacts.
#
# Usage: names_xvfb_test.sh names|selections|run wkerfa wmendra window_points artefact-directory
# Exits 77 (skipped) when Xvfb, xdotool, xmodmap or ImageMagick is not installed.
set -euo pipefail

part="$1" wkerfa="$(realpath "$2")" wmendra="$(realpath "$3")" points="$(realpath "$4")" artefacts="$(realpath -m "$5")"
for tool in Xvfb xdotool xmodmap import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"
export LC_ALL=C.UTF-8

source "$(dirname "$0")/real_window.sh"
real_window_session "names_$part" "$artefacts"

disk="$work/disk" out="$work/out" joined="$work/joined"
mkdir -p "$disk/many" "$out" "$joined"
resume='Résumé 2024.pdf' data='데이터.bin'
long="$(printf 'n%.0s' $(seq 146)).bin"
head -c 3000 /dev/urandom >"$disk/$resume"
head -c 2500 /dev/urandom >"$disk/$data"
head -c 2000 /dev/urandom >"$disk/$long"
truncate -s 64000000 "$disk/big.bin"
for i in $(seq -f '%03g' 0 199); do echo "file $i" >"$disk/many/f$i.txt"; done

keys_for "$resume$data middle é"

export KERFA_DRIVES="C=$disk,fixed;D=$out,fixed;J=$joined,fixed" KERFA_SCALE=1
eval "$(KERFA_SCALE=1 "$points")"
row_y() { echo $((row_top + row_height * $1)); }

focus() { xdotool windowfocus --sync "$1"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 60 1; }
retype() { click "$1" "$2" "$3"; xdotool key ctrl+a; type_text "$4"; }
no_box() { [ -z "$(visible "$1 File Message")" ] || fail "a message box: $2"; }
# A run is over when its first piece (or output) exists and the program's
# progress window, titled as its main window, is gone, or a box has opened.
run_over() { # program first-file
  [ -n "$(visible "$1 File Message")" ] && return 0
  [ -e "$2" ] && [ "$(visible "$1 File" | wc -l)" -eq 1 ]
}
box_open() { [ -n "$(visible "$1 File Message")" ]; }
box_closed() { ! box_open "$1"; }
wait_run() { wait_until "the end of the run making $2" run_over "$1" "$2"; no_box "$1" "making $2"; }

start_wkerfa() {
  (cd "$disk" && exec "$wkerfa") &
  pids+=($!)
  wk="$(window_of 'Kerfa File')"
  # No window manager: the windows are placed apart and the keyboard
  # follows windowfocus.
  xdotool windowmove "$wk" 0 0
  wait_until "wkerfa at 0,0" at_place "$wk" 0 0
  focus "$wk"
  retype "$wk" "${out_field[@]}" 'D:\'
}
start_wmendra() {
  (cd "$out" && exec "$wmendra") &
  pids+=($!)
  wm="$(window_of 'Mendra File')"
  xdotool windowmove "$wm" 520 0
  wait_until "wmendra at 520,0" at_place "$wm" 520 0
  focus "$wm"
  retype "$wm" "${out_field[@]}" 'J:\'
}

# The input list, sorted: [-c-] [-d-] [-j-] [many] big.bin nnn…bin Résumé… 데이터.bin
split_clicked() { # row base
  focus "$wk"
  retype "$wk" "${in_field[@]}" '*.*' # a typed name leaves only its file in the list
  double_click "$wk" "$list_x" "$(row_y "$1")"
  retype "$wk" "${out_field[@]}" "$2"
  xdotool key Return
  wait_run Kerfa "$out/$2.001"
}
split_typed() { # name base
  focus "$wk"
  retype "$wk" "${in_field[@]}" "$1"
  retype "$wk" "${out_field[@]}" "$2"
  xdotool key Return
  wait_run Kerfa "$out/$2.001"
}
only_file() { [ "$(ls "$joined")" = "$1" ] && cmp -s "$joined/$1" "$2"; }
# wmendra: each set from its first piece with Enter in the input field; the
# joined file keeps the stored name, or the one pasted.
join() { # set expected-name paste source
  focus "$wm"
  retype "$wm" "${in_field[@]}" "$1.001"
  if [ "$3" = clipboard ]; then
    click "$wm" "${out_field[@]}"
    xdotool key ctrl+a ctrl+v
    snap "$wm" "$artefacts/names_wmendra_paste.png"
  elif [ "$3" = primary ]; then
    # Emptied without selecting, which would make the field's text PRIMARY;
    # then the text selected in wkerfa, pasted by the middle button here.
    click "$wm" "${out_field[@]}"
    xdotool key End key --repeat 160 --delay 2 BackSpace
    focus "$wk"
    click "$wk" "${in_field[@]}"
    xdotool key ctrl+a
    focus "$wm"
    xdotool mousemove --window "$wm" "${out_field[@]}" click 2
  fi
  xdotool key Return
  wait_run Mendra "$joined/$2"
  wait_until "$2 alone in J: and equal to its source" only_file "$2" "$4"
  rm -f "$joined/$2"
}

case "$part" in
names)
  start_wkerfa
  snap "$wk" "$artefacts/names_start.png"
  split_clicked 6 P1
  snap "$wk" "$artefacts/names_wkerfa.png"
  split_typed "$resume" P2
  split_clicked 7 P3
  split_clicked 5 P5
  start_wmendra
  join P1 "$resume" "" "$disk/$resume"
  join P2 "$resume" "" "$disk/$resume"
  join P3 "$data" "" "$disk/$data"
  join P5 "$long" "" "$disk/$long"
  ;;
selections)
  start_wkerfa
  split_typed "$data" P4
  split_typed "$long" P6
  # The name to paste, copied in wkerfa's field.
  retype "$wk" "${in_field[@]}" "pasted $data"
  xdotool key ctrl+a ctrl+c
  start_wmendra
  join P4 "pasted $data" clipboard "$disk/$data"
  focus "$wk"
  retype "$wk" "${in_field[@]}" 'middle é.bin'
  join P6 "middle é.bin" primary "$disk/$long"
  ;;
run)
  start_wkerfa
  # Escape during a run: the progress window has the focus on its Cancel,
  # and the run reads the key at its first block.
  retype "$wk" "${in_field[@]}" 'big.bin'
  retype "$wk" "${chunk_field[@]}" '1048576'
  retype "$wk" "${out_field[@]}" 'E'
  xdotool key --delay 0 Return Escape
  # The stopped split says the set is incomplete; Return closes the box.
  wait_until "the stopped split's message" box_open Kerfa
  stopped="$(visible 'Kerfa File Message' | head -n 1)"
  snap root "$artefacts/names_stopped.png"
  xdotool windowfocus --sync "$stopped" key Return
  wait_until "the stopped split's message to close" box_closed Kerfa
  [ -f "$out/E.001" ] || fail "the run did not start"
  [ ! -f "$out/E.060" ] || fail "Escape did not cancel the run"

  # One wheel notch over the 200 files: three rows down, twice.
  retype "$wk" "${in_field[@]}" '*.*'
  double_click "$wk" "$list_x" "$(row_y 3)"
  xdotool mousemove --window "$wk" "${list_middle[@]}" click 5 click 5
  snap "$wk" "$artefacts/names_wheel.png"
  double_click "$wk" "$list_x" "$(row_y 0)"
  retype "$wk" "${chunk_field[@]}" '700000'
  retype "$wk" "${out_field[@]}" 'W'
  xdotool key Return
  wait_run Kerfa "$out/W.001"
  grep -q 'f002.txt' "$out/W.001" || fail "the wheel did not scroll the list by six rows"

  # A long message wraps within the screen: a base name whose pieces the
  # host cannot name.
  retype "$wk" "${in_field[@]}" 'C:\'
  retype "$wk" "${in_field[@]}" "$data"
  retype "$wk" "${out_field[@]}" "$(printf 'b%.0s' $(seq 253))"
  xdotool key Return
  box="$(window_of 'Kerfa File Message')"
  snap root "$artefacts/names_long_message.png"
  eval "$(xdotool getwindowgeometry --shell "$box")"
  [ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((WIDTH * 8)) -le $((1024 * 5)) ] ||
    fail "the message box is $WIDTH wide at $X"
  ;;
*)
  echo "unknown part $part"
  exit 2
  ;;
esac
echo "names under $DISPLAY: part $part passed"
