#!/usr/bin/env bash
# The real wkerfa and wmendra among other X clients, each part on an X server
# of its own: the CLIPBOARD for a client older than UTF-8 (STRING, Latin-1,
# '?' for the rest), both ways, through x_peer (part "selection"); the X
# server killed while wkerfa writes a piece of 512 MiB (the piece is
# finished, none follows, the program ends with status 20 and says why on
# standard error) and while wmendra asks for a missing piece (nothing under
# the output's name but the old file, untouched) (parts "lost-split" and
# "lost-join"); files dragged onto both windows by XDND, as a file manager
# drags them: wkerfa splits the file dropped, wmendra joins the set of the
# piece dropped, a drag that leaves changes nothing and one without a local
# file is refused (part "drop"); at Xft.dpi 192 on a 1280x800 screen the
# window grows by 1.5, not 2, so that it fits, and by 1 when a manager's
# _NET_WORKAREA leaves only 600 rows (part "scale").
# Every step waits on what it needs (a window, a file, an answer of the
# other client), never on the clock.
#
# Usage: x_clients_xvfb_test.sh PART wkerfa wmendra x_peer kerfa artefact-directory
# Exits 77 (skipped) when Xvfb, xdotool or ImageMagick is not installed.
set -euo pipefail

part="$1" wkerfa="$(realpath "$2")" wmendra="$(realpath "$3")" peer="$(realpath "$4")" kerfa="$(realpath "$5")"
artefacts="$(realpath -m "$6")"
for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"
export LC_ALL=C.UTF-8

work="$(mktemp -d /tmp/x_clients.XXXXXX)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL ($part): $*"; import -window root "$artefacts/x_clients_${part}_failure.png" 2>/dev/null || true; exit 1; }
source "$(dirname "$0")/real_window.sh"

disk="$work/disk"
mkdir -p "$disk"
export KERFA_DRIVES="C=$disk,fixed" KERFA_SCALE=1

# The program's window of a title (a window of one that ended may linger).
window_of_pid() { xdotool search --onlyvisible --pid "$program_pid" --name "^$1\$" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of_pid "$1")" ]; }
# The program started on a file, as a file manager starts it, its window
# focused; its pid in program_pid, its window in window.
start_on() { # program title file
  if [ -n "$3" ]; then
    (cd "$disk" && exec "$1" "$3") 2>"$work/stderr" &
  else
    (cd "$disk" && exec "$1") 2>"$work/stderr" &
  fi
  program_pid=$!
  pids+=("$program_pid")
  wait_until "a window titled $2" has_window "$2"
  window="$(window_of_pid "$2")"
  xdotool windowfocus --sync "$window"
}
# The CLIPBOARD in a target, as x_peer prints it, equal to the expected.
clipboard_is() { # target expected
  [ "$("$peer" paste "$1" 2>/dev/null)" = "$2" ]
}

case "$part" in
selection)
  start_xvfb 1024x768x24
  name='데이터 é.bin'
  echo data >"$disk/$name"
  start_on "$wkerfa" 'Kerfa File' "$disk/$name"
  # The name stands selected in the input field: Ctrl+C copies it.
  xdotool key ctrl+c
  wait_until "the name in UTF-8" clipboard_is UTF8_STRING "type UTF8_STRING
$name"
  clipboard_is STRING "type STRING
$(printf '??? \xe9.bin')" || fail "STRING is not the Latin-1 name: $("$peer" paste STRING | od -c | head)"
  clipboard_is TEXT "type STRING
$(printf '??? \xe9.bin')" || fail "TEXT is not the Latin-1 name"
  targets="$("$peer" paste TARGETS)"
  for t in UTF8_STRING STRING TEXT; do grep -qx "$t" <<<"$targets" || fail "$t not among the targets: $targets"; done

  # An owner that has STRING only: its Latin-1 text pasted arrives in UTF-8.
  "$peer" own-string 'café.txt' >"$work/owner" &
  owner=$!
  pids+=("$owner")
  wait_until "x_peer to own the CLIPBOARD" grep -q owned "$work/owner"
  xdotool key ctrl+a ctrl+v
  wait_until "the owner asked for STRING" grep -q "asked for STRING" "$work/owner"
  # Copied again, the field's text comes back whole; the owner lets go.
  xdotool key ctrl+a ctrl+c
  wait_until "the pasted name copied back in UTF-8" clipboard_is UTF8_STRING "type UTF8_STRING
café.txt"
  wait "$owner" || fail "x_peer did not let the CLIPBOARD go"
  ;;
drop)
  start_xvfb 1024x768x24
  command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }
  uri() { python3 -c 'import sys, urllib.parse; print("file://localhost" + urllib.parse.quote(sys.argv[1]))' "$1"; }
  mkdir -p "$disk/in dir" "$disk/set dir/src"
  name='Résumé 100%.txt'
  head -c 5000 /dev/urandom >"$disk/in dir/$name"
  start_on "$wkerfa" 'Kerfa File' ""
  "$peer" drop-leave "$window" "$(uri "$disk/in dir/$name")" >"$work/peer" || fail "the leaving drag: $(cat "$work/peer")"
  grep -qx "status accept" "$work/peer" || fail "the file was not accepted: $(cat "$work/peer")"
  ! "$peer" drop "$window" "http://example.com/x" >"$work/peer" || fail "a web address was taken"
  # The list's contents show only at the drop: the drag is accepted, the drop not.
  grep -qx "finished refused" "$work/peer" || fail "a web address was not refused: $(cat "$work/peer")"
  "$peer" drop "$window" "$(uri "$disk/in dir/$name")" >"$work/peer" || fail "the drop: $(cat "$work/peer")"
  grep -qx "finished accepted" "$work/peer" || fail "the drop did not finish: $(cat "$work/peer")"
  # Chosen as "Open with" chooses it: both panes in its folder. Tab Tab Tab
  # to the base name, Enter for Accept.
  xdotool key Tab Tab Tab
  xdotool type P
  xdotool key Return
  wait_until "the dropped file's piece" test -s "$disk/in dir/P.001"
  grep -qa "$name" "$disk/in dir/P.001" || fail "the piece is not of the file dropped"
  [ ! -e "$disk/P.001" ] || fail "a piece of something else"

  head -c 3000 /dev/urandom >"$disk/set dir/src/report.txt"
  (cd "$disk/set dir" && "$kerfa" src/report.txt R 1200 >/dev/null)
  start_on "$wmendra" 'Mendra File' ""
  "$peer" drop "$window" "$(uri "$disk/set dir/R.002")" >"$work/peer" || fail "the drop on wmendra: $(cat "$work/peer")"
  xdotool key Return # Accept, for the proposed report.txt
  joined() { cmp -s "$disk/set dir/report.txt" "$disk/set dir/src/report.txt"; }
  wait_until "the set of the dropped piece joined" joined
  ;;
scale)
  start_xvfb 1280x800x24
  for tool in xrdb xprop xwininfo; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
  unset KERFA_SCALE
  echo "Xft.dpi: 192" | xrdb -merge
  size_of() { xwininfo -id "$1" | awk '/^ *Width/{w=$2} /^ *Height/{h=$2} END{print w "x" h}'; }
  start_on "$wkerfa" 'Kerfa File' ""
  snap "$window" "$artefacts/x_clients_scale_1.5.png"
  [ "$(size_of "$window")" = 720x636 ] || fail "at 192 dpi on 1280x800 the window is $(size_of "$window")"
  kill "$program_pid"
  wait "$program_pid" || true
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, 1280, 600"
  start_on "$wkerfa" 'Kerfa File' ""
  [ "$(size_of "$window")" = 480x424 ] || fail "in a work area of 600 rows the window is $(size_of "$window")"
  ;;
lost-split)
  start_xvfb 1024x768x24
  truncate -s 2G "$disk/big.bin" # five pieces; the data is holes, read fast
  start_on "$wkerfa" 'Kerfa File' "$disk/big.bin"
  # Tab to the chunk size, Tab Tab to the base name, Enter for Accept.
  xdotool key Tab type 536870912
  xdotool key Tab Tab
  xdotool type P
  xdotool key Return
  wait_until "the first piece" test -e "$disk/P.001"
  kill "$xvfb_pid"
  status=0
  wait "$program_pid" || status=$?
  [ "$status" = 20 ] || fail "wkerfa ended with status $status"
  grep -q '^wkerfa: the display was lost$' "$work/stderr" || fail "no word of the display: $(cat "$work/stderr")"
  grep -q '^The split was stopped after [1-4] of 5 pieces.$' "$work/stderr" || fail "no word of the split: $(cat "$work/stderr")"
  pieces=("$disk"/P.*)
  [ ${#pieces[@]} -lt 5 ] || fail "the split went on to its end"
  for piece in "${pieces[@]}"; do
    [ "$(stat -c %s "$piece")" = 536870912 ] || fail "$piece is cut short: $(stat -c %s "$piece") bytes"
  done
  ;;
lost-join)
  start_xvfb 1024x768x24
  mkdir -p "$disk/src"
  head -c 3000 /dev/urandom >"$disk/src/report.txt"
  (cd "$disk" && "$kerfa" src/report.txt R 1200 >/dev/null)
  rm "$disk/R.002"
  echo "the old report" >"$disk/report.txt"
  start_on "$wmendra" 'Mendra File' "$disk/R.001"
  xdotool key Return # Accept, for the proposed report.txt
  replace="$(window_of 'Mendra File Message')"
  xdotool windowfocus --sync "$replace" key y
  other_box() { [ -n "$(visible 'Mendra File Message' | grep -vx "$replace")" ]; }
  wait_until "the question for the missing piece" other_box
  kill "$xvfb_pid"
  status=0
  wait "$program_pid" || status=$?
  [ "$status" = 20 ] || fail "wmendra ended with status $status"
  grep -q '^wmendra: the display was lost$' "$work/stderr" || fail "no word of the display: $(cat "$work/stderr")"
  [ "$(cat "$disk/report.txt")" = "the old report" ] || fail "the old output was changed"
  left="$(cd "$disk" && ls | tr '\n' ' ')"
  [ "$left" = "R.001 R.003 report.txt src " ] || fail "left in the folder: $left"
  ;;
*)
  echo "unknown part $part"
  exit 2
  ;;
esac
echo "x clients under $DISPLAY: part $part passed"
