#!/usr/bin/env bash
# The real wkerfa and wmendra in X windows with the names of a Linux disk:
# "Résumé 2024.pdf", "데이터.bin" and a 150-character name, each chosen by
# double-click and by typing, split by wkerfa (Enter in the base-name field
# presses Accept) and joined by wmendra back to the name and bytes; a name
# copied in wkerfa and pasted into wmendra's output field (the X CLIPBOARD
# between two programs), another selected there and pasted with the middle
# button (PRIMARY); a wheel notch over a 200-file list; Escape during a
# run; a long message that wraps. Screenshots are kept as artefacts.
#
# Usage: names_xvfb_test.sh wkerfa wmendra artefact-directory
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
set -euo pipefail

wkerfa="$(realpath "$1")" wmendra="$(realpath "$2")" artefacts="$(realpath -m "$3")"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"

work="$(mktemp -d /tmp/names_xvfb.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; import -window root "$artefacts/names_failure.png" 2>/dev/null || true; exit 1; }

Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

disk="$work/disk" out="$work/out" joined="$work/joined"
mkdir -p "$disk/many" "$out" "$joined"
resume='Résumé 2024.pdf' data='데이터.bin'
long="$(printf 'n%.0s' $(seq 146)).bin"
head -c 3000 /dev/urandom >"$disk/$resume"
head -c 2500 /dev/urandom >"$disk/$data"
head -c 2000 /dev/urandom >"$disk/$long"
head -c 64000000 /dev/zero >"$disk/big.bin"
for i in $(seq -f '%03g' 0 199); do echo "file $i" >"$disk/many/f$i.txt"; done

export KERFA_DRIVES="C=$disk,fixed;D=$out,fixed;J=$joined,fixed" KERFA_SCALE=1
window_of() {
  local w=""
  for _ in $(seq 50); do
    w="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$w" ] && break
    sleep 0.1
  done
  echo "$w"
}
(cd "$disk" && exec "$wkerfa") &
pids+=($!)
wk="$(window_of 'Kerfa File')"
[ -n "$wk" ] || fail "no window titled Kerfa File"
(cd "$out" && exec "$wmendra") &
pids+=($!)
wm="$(window_of 'Mendra File')"
[ -n "$wm" ] || fail "no window titled Mendra File"
# No window manager: the windows are placed apart and the keyboard follows
# windowfocus.
xdotool windowmove "$wk" 0 0 windowmove "$wm" 520 0
sleep 0.3
import -window "$wk" "$artefacts/names_start.png"

# Window coordinates of the layout (frame 4, caption and menu bar 39, cells
# of 8 by 16): the name fields and the lists' rows.
in_field=(150 87) chunk_field=(150 119) out_field=(330 87)
row_y() { echo $((204 + 16 * $1)); }
focus() { xdotool windowfocus --sync "$1"; sleep 0.1; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.1; }
double_click() { xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 60 1; sleep 0.3; }
# xdotool types a character that no key has by remapping a spare key for
# it, and the next one may remap that key before the program has read the
# press: such characters go slowly.
retype() {
  local delay=15
  LC_ALL=C grep -q '[^ -~]' <<<"$4" && delay=150
  click "$1" "$2" "$3"
  xdotool key ctrl+a
  xdotool type --delay "$delay" "$4"
  sleep 0.2
}
no_box() { [ -z "$(xdotool search --onlyvisible --name "^$1 File Message\$" 2>/dev/null)" ] || fail "a message box: $2"; }
wait_file() { for _ in $(seq 100); do [ -f "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }

focus "$wk"
retype "$wk" "${out_field[@]}" 'D:\'
# The input list, sorted: [-c-] [-d-] [-j-] [many] big.bin nnn…bin Résumé… 데이터.bin
split_clicked() { # row base
  focus "$wk"
  retype "$wk" "${in_field[@]}" '*.*' # a typed name leaves only its file in the list
  double_click "$wk" 40 "$(row_y "$1")"
  retype "$wk" "${out_field[@]}" "$2"
  xdotool key Return
  wait_file "$out/$2.001"
  no_box Kerfa "splitting $2"
}
split_typed() { # name base
  focus "$wk"
  retype "$wk" "${in_field[@]}" "$1"
  retype "$wk" "${out_field[@]}" "$2"
  xdotool key Return
  wait_file "$out/$2.001"
  no_box Kerfa "splitting $2"
}
split_clicked 6 P1
sleep 0.3
import -window "$wk" "$artefacts/names_wkerfa.png"
split_typed "$resume" P2
split_clicked 7 P3
split_typed "$data" P4
split_clicked 5 P5
split_typed "$long" P6

# Escape during a run: the progress window has the focus on its Cancel.
retype "$wk" "${in_field[@]}" 'big.bin'
retype "$wk" "${chunk_field[@]}" '1048576'
retype "$wk" "${out_field[@]}" 'E'
xdotool key --delay 0 Return Escape
sleep 1
[ -f "$out/E.001" ] || fail "the run did not start"
[ ! -f "$out/E.060" ] || fail "Escape did not cancel the run"
no_box Kerfa "after Escape"

# One wheel notch over the 200 files: three rows down, twice.
retype "$wk" "${in_field[@]}" '*.*'
double_click "$wk" 40 "$(row_y 3)"
xdotool mousemove --window "$wk" 60 260 click 5 click 5
sleep 0.3
import -window "$wk" "$artefacts/names_wheel.png"
double_click "$wk" 40 "$(row_y 0)"
retype "$wk" "${chunk_field[@]}" '700000'
retype "$wk" "${out_field[@]}" 'W'
xdotool key Return
wait_file "$out/W.001"
grep -q 'f002.txt' "$out/W.001" || fail "the wheel did not scroll the list by six rows"

# The name to paste, copied in wkerfa's field.
retype "$wk" "${in_field[@]}" "pasted $data"
xdotool key ctrl+a ctrl+c

# wmendra: the output pane to J:, then each set from its first piece with
# Enter in the input field; the joined file keeps the stored name.
focus "$wm"
retype "$wm" "${out_field[@]}" 'J:\'
join() { # set expected-name paste source
  focus "$wm"
  retype "$wm" "${in_field[@]}" "$1.001"
  if [ "$3" = clipboard ]; then
    click "$wm" "${out_field[@]}"
    xdotool key ctrl+a ctrl+v
    sleep 0.2
    import -window "$wm" "$artefacts/names_wmendra_paste.png"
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
    sleep 0.2
  fi
  xdotool key Return
  wait_file "$joined/$2"
  no_box Mendra "joining $1"
  sleep 0.2
  ls "$joined" | grep -qvxF "$2" && fail "other files beside $2: $(ls "$joined")"
  cmp -s "$joined/$2" "$4" || fail "$2 differs from its source"
  rm -f "$joined/$2"
}
join P1 "$resume" "" "$disk/$resume"
join P2 "$resume" "" "$disk/$resume"
join P3 "$data" "" "$disk/$data"
join P4 "pasted $data" clipboard "$disk/$data"
join P5 "$long" "" "$disk/$long"
focus "$wk"
retype "$wk" "${in_field[@]}" 'middle é.bin'
join P6 "middle é.bin" primary "$disk/$long"

# A long message wraps within the screen: a base name whose pieces the host
# cannot name.
focus "$wk"
retype "$wk" "${in_field[@]}" 'C:\'
retype "$wk" "${in_field[@]}" "$data"
retype "$wk" "${out_field[@]}" "$(printf 'b%.0s' $(seq 253))"
xdotool key Return
box="$(window_of 'Kerfa File Message')"
[ -n "$box" ] || fail "no message for a piece name the host cannot hold"
sleep 0.3
import -window root "$artefacts/names_long_message.png"
eval "$(xdotool getwindowgeometry --shell "$box")"
[ "$X" -ge 0 ] && [ $((X + WIDTH)) -le 1024 ] && [ $((WIDTH * 8)) -le $((1024 * 5)) ] ||
  fail "the message box is $WIDTH wide at $X"
echo "split and joined three names two ways under $DISPLAY"
