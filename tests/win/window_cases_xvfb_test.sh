#!/usr/bin/env bash
# The real wkerfa and wmendra in X windows as a user on a Linux desktop meets
# them, one case of the table below per run, on an X server of its own, with
# openbox or with no window manager (our own frames):
#   two_case      a folder with data.bin and DATA.BIN: the name typed is the
#                 file split, the base name is used as typed, and the joined
#                 file gets the host's spelling back (résumé typed for
#                 Résumé 2024.pdf, the one name it matches);
#   long_path     a 969-character input path at chunk size 1024: "Chunksize
#                 is too small" in a box and nothing written;
#   alt_tab       two programs, Alt+Tab to the other and back, then f and x
#                 go into the name field instead of opening File and Exit;
#   click_focus   no manager: the second program opens cascaded, a click
#                 into a window gives it the keyboard and the active caption;
#   yes_no        the join's "already exists" box: N keeps the old file,
#                 Alt+Y replaces it;
#   paused_typing a file "notes" beside the set "notes.001": the check of a
#                 typed name waits for the typing to pause, so typing
#                 notes.001 and Enter joins, and notes alone gets its box;
#   escape_join   Escape during a join, in the progress window or in the
#                 prompt for a missing piece, leaves nothing under the final
#                 name, and an old file of that name as it was.
# Every step waits on what it needs (a window, the focus, a file, a box, the
# progress window gone, pixels that stopped changing), never on the clock;
# where a key must reach a run that has just started, the program is held
# (SIGSTOP) while the keys are queued, so they are there when it looks.
# Without a manager the clicks land where window_points, from the shell's
# layout, says the controls are; under openbox the steps use the keyboard.
# Screenshots of every state asserted on are kept as artefacts.
#
# Usage: window_cases_xvfb_test.sh CASE none|openbox wkerfa wmendra kerfa mendra window_points artefact-directory
# Exits 77 (skipped) when a tool is missing.
set -euo pipefail

row="$1" manager="$2" wkerfa="$(realpath "$3")" wmendra="$(realpath "$4")" kerfa="$(realpath "$5")"
mendra="$(realpath "$6")" points="$(realpath "$7")" artefacts="$(realpath -m "$8")"
tools=(Xvfb xdotool xmodmap xprop import convert)
[ "$manager" = none ] || tools+=("$manager")
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
mkdir -p "$artefacts"
export LC_ALL=C.UTF-8
name="${row}_$manager"

source "$(dirname "$0")/real_window.sh"
real_window_session "$name" "$artefacts"
if [ "$manager" != none ]; then
  start_manager "$manager"
  pids+=("$manager_pid")
fi

disk="$work/disk" joined="$work/joined"
mkdir -p "$disk/src" "$joined"
export KERFA_DRIVES="C=$disk,fixed;J=$joined,fixed" KERFA_SCALE=1
eval "$(KERFA_SCALE=1 "$points")"

# A program started in the disk's folder (on a file, as "Open with" starts
# it, when one is given); its window's id in the variable named, its
# process in that name followed by _pid.
start() { # program variable title [file]
  (cd "$disk" && exec "$1" ${4:+"$4"}) &
  pids+=($!)
  printf -v "$2_pid" '%s' "$!"
  printf -v "$2" '%s' "$(window_of "$3")"
  # A manager gives a new window the focus once it has framed it; until then
  # that focus may still come and overtake a later to_window.
  [ "$manager" = none ] || wait_until "the manager to focus $3" has_focus "${!2}"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The keyboard to a window: the manager activates it, else the focus is set.
to_window() {
  if [ "$manager" = none ]; then
    xdotool windowfocus "$1"
  else
    xdotool windowactivate "$1"
  fi
  wait_until "the focus in window $1" has_focus "$1"
}
# Alt+Tab until the window has the focus. A manager slowed by a loaded
# machine can take the Tab after Alt has already gone up and keep cycling,
# so a gesture that brought no focus change is made again, each time waiting
# twice as long for it to take effect.
alt_tab_to() { # window description
  local tenths
  for tenths in 20 40 80 160 320 640; do
    xdotool key alt+Tab
    poll_until "$tenths" has_focus "$1" && return 0
  done
  fail "waited in vain for Alt+Tab to $2"
}
box_of() { visible "$1 File Message" | head -n 1; }
box_open() { [ -n "$(box_of "$1")" ]; }
box_closed() { ! box_open "$1"; }
# A box, waited for and focused; its id in box.
wait_box() { # program
  wait_until "a $1 message box" box_open "$1"
  box="$(box_of "$1")"
  wait_until "the focus in the $1 box" has_focus "$box"
}
# The box waited for last, closed by a key; another may open in its place.
box_gone() { ! visible "$1 File Message" | grep -qx "$box"; }
close_box() { # program key
  xdotool key "$2"
  wait_until "the $1 box to close" box_gone "$1"
}
# A run is over when the progress window (titled as its main window) has
# gone and the file it makes is there, or a box has opened.
run_over() { # program file
  box_open "$1" && return 0
  [ -e "$2" ] && [ "$(visible "$1 File" | wc -l)" -eq 1 ]
}
wait_run() { # program file
  wait_until "the end of the run making $2" run_over "$1" "$2"
  box_closed "$1" || fail "a message box at the end of the run making $2"
}
same() { cmp -s "$1" "$2"; }
# A file of random bytes in src/ and its set in the disk's folder.
cut_set() { # name size base piece-size
  head -c "$2" /dev/urandom >"$disk/src/$1"
  (cd "$disk" && "$kerfa" "src/$1" "$3" "$4" >/dev/null)
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; }
# Our own caption is active when its blue fills the window's top rows.
caption_active() { # window
  local width
  width="$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p')"
  import -window "$1" "$work/caption.png"
  [ "$(count_colour "$work/caption.png" "${width}x16+0+4" 'rgb(0,0,128)')" -gt 1000 ]
}
# Keys queued while the program is held, so that all of them are there when
# it next reads, however loaded the machine: no pause comes between them,
# and a key meant for a run that has just begun reaches it.
held() { # pid xdotool-arguments...
  local pid="$1"
  shift
  kill -STOP "$pid"
  xdotool "$@"
  kill -CONT "$pid"
}

# wkerfa, its focus in the input name field (its text selected at start):
# an input name, then Tab over the chunk size and the input list to the
# base name, and Enter for Accept.
split_typed() { # input base
  type_text "$1"
  xdotool key Tab Tab Tab
  type_text "$2"
  xdotool key Return
}
# wmendra: the output name field (Tab over the input list) gets J:\, the
# joined file's folder; back in the input name field, a piece's name.
join_into_j() { # piece
  xdotool key Tab Tab
  xdotool type 'J:\'
  xdotool key shift+Tab shift+Tab
  xdotool type "$1"
}

case "$row" in
two_case)
  resume='Résumé 2024.pdf'
  keys_for "$resume"
  head -c 3000 /dev/urandom >"$disk/data.bin"
  head -c 2500 /dev/urandom >"$disk/DATA.BIN"
  head -c 2000 /dev/urandom >"$disk/$resume"
  start "$wkerfa" wk 'Kerfa File'
  to_window "$wk"
  split_typed data.bin piece
  wait_run Kerfa "$disk/piece.001"
  [ ! -e "$disk/PIECE.001" ] || fail "the base name piece became PIECE"
  snap "$wk" "$artefacts/${name}_split.png"
  # Typed in another case, the only name that matches it is taken.
  xdotool key shift+Tab shift+Tab shift+Tab
  split_typed 'résumé 2024.pdf' cv
  wait_run Kerfa "$disk/cv.001"
  snap "$wk" "$artefacts/${name}_host_spelling.png"
  start "$wmendra" wm 'Mendra File'
  to_window "$wm"
  join_into_j piece.001
  xdotool key Return
  wait_run Mendra "$joined/data.bin"
  [ "$(ls "$joined")" = data.bin ] || fail "joined $(ls "$joined"), not data.bin"
  same "$joined/data.bin" "$disk/data.bin" || fail "the set holds another file than data.bin"
  rm "$joined/data.bin"
  xdotool key ctrl+a
  xdotool type cv.001
  xdotool key Return
  wait_run Mendra "$joined/$resume"
  snap "$wm" "$artefacts/${name}_joined.png"
  [ "$(ls "$joined")" = "$resume" ] || fail "joined $(ls "$joined"), not $resume"
  same "$joined/$resume" "$disk/$resume" || fail "$resume came back with other bytes"
  ;;
long_path)
  # C:\ and nine folders of 99 characters and a name: 969 characters, so
  # a piece of 1024 bytes has no room for data after its header.
  below="$disk"
  for letter in a b c d e f g h i; do below+="/$(printf "$letter%.0s" $(seq 99))"; done
  mkdir -p "$below"
  input="$below/$(printf 'f%.0s' $(seq 63)).in"
  [ $((${#input} - ${#disk} + 2)) -eq 969 ] || fail "the path is not 969 characters long"
  head -c 6000 /dev/urandom >"$input"
  start "$wkerfa" wk 'Kerfa File' "$input"
  to_window "$wk"
  xdotool key Tab
  xdotool type 1024
  xdotool key Tab Tab
  xdotool type piece
  xdotool key Return
  wait_box Kerfa
  snap root "$artefacts/${name}_box.png"
  close_box Kerfa Return
  [ -z "$(find "$disk" -name 'piece*')" ] || fail "a piece was written: $(find "$disk" -name 'piece*')"
  ;;
alt_tab)
  head -c 3000 /dev/urandom >"$disk/fx"
  start "$wkerfa" wk 'Kerfa File'
  start "$wmendra" wm 'Mendra File'
  to_window "$wk"
  # The manager takes Alt+Tab; the program saw Alt go down, never up.
  alt_tab_to "$wm" wmendra
  alt_tab_to "$wk" wkerfa
  xdotool type fx
  snap root "$artefacts/${name}_typed.png"
  kill -0 "$wk_pid" 2>/dev/null || fail "f and x opened File and chose Exit"
  # Both letters are in the name field: Accept splits the file fx.
  xdotool key Tab Tab Tab
  xdotool type P
  xdotool key Return
  wait_run Kerfa "$disk/P.001"
  (cd "$disk" && "$mendra" P "$work/fx.joined" >/dev/null)
  same "$work/fx.joined" "$disk/fx" || fail "the piece is not that of the file fx"
  ;;
click_focus)
  head -c 3000 /dev/urandom >"$disk/notes"
  start "$wkerfa" wk 'Kerfa File'
  wait_until "wkerfa's caption to be active" caption_active "$wk"
  start "$wmendra" wm 'Mendra File'
  # The second window is placed past the first, not on it.
  eval "$(xdotool getwindowgeometry --shell "$wk")"
  at_place "$wm" $((X + 24)) $((Y + 24)) || fail "wmendra opened at $(xdotool getwindowgeometry "$wm" | sed -n 's/ *Position: //p'), over wkerfa at $X,$Y"
  xdotool windowmove "$wk" 0 0 windowmove "$wm" 520 0
  wait_until "the windows side by side" at_place "$wm" 520 0
  for step in "$wk $wm" "$wm $wk"; do
    read -r clicked other <<<"$step"
    click "$clicked" "${in_field[@]}"
    wait_until "the focus in the window clicked" has_focus "$clicked"
    wait_until "the active caption on the window clicked" caption_active "$clicked"
    caption_active "$other" && fail "both captions look active"
  done
  snap root "$artefacts/${name}_clicked.png"
  # The keys go to the window clicked last: wmendra checks the name typed.
  xdotool key ctrl+a
  xdotool type notes
  wait_box Mendra
  snap root "$artefacts/${name}_typed.png"
  close_box Mendra Return
  ;;
yes_no)
  # A set of report.txt, and an old report.txt where the join will write.
  cut_set report.txt 2000001 R 700000
  echo 'the old report' >"$disk/report.txt"
  cp "$disk/report.txt" "$work/old"
  start "$wmendra" wm 'Mendra File'
  to_window "$wm"
  xdotool type R.001
  xdotool key Return
  wait_box Mendra
  snap root "$artefacts/${name}_replace.png"
  close_box Mendra n
  wait_run Mendra "$disk/report.txt"
  same "$disk/report.txt" "$work/old" || fail "N replaced the old file"
  [ "$(ls "$disk")" = "$(printf 'R.001\nR.002\nR.003\nreport.txt\nsrc')" ] || fail "files beside the set: $(ls "$disk")"
  xdotool key Return
  wait_box Mendra
  xdotool key alt+y
  wait_until "Alt+Y to join over the old file" same "$disk/report.txt" "$disk/src/report.txt"
  wait_run Mendra "$disk/report.txt"
  ;;
paused_typing)
  # notes is no piece: a check of the name typed so far would open a box
  # after its fifth key and swallow the rest.
  cut_set report.txt 2000001 notes 700000
  echo 'just notes' >"$disk/notes"
  start "$wmendra" wm 'Mendra File'
  to_window "$wm"
  join_into_j ''
  held "$wm_pid" type notes.001
  xdotool key Return
  wait_run Mendra "$joined/report.txt"
  same "$joined/report.txt" "$disk/src/report.txt" || fail "the join of notes.001 differs from its source"
  # Typing that pauses gets the check: notes alone is not a piece.
  xdotool key ctrl+a
  xdotool type notes
  wait_box Mendra
  snap root "$artefacts/${name}_paused.png"
  close_box Mendra Return
  ;;
escape_join)
  cut_set big.bin 33554433 B 1048576
  start "$wmendra" wm 'Mendra File'
  to_window "$wm"
  join_into_j B.001
  # Escape held behind Enter reaches the join at its first block.
  held "$wm_pid" key Return Escape
  wait_until "the stopped join" run_over Mendra "$joined"
  snap root "$artefacts/${name}_stopped.png"
  box_closed Mendra || fail "a box after Escape"
  [ -z "$(ls "$joined")" ] || fail "a stopped join left $(ls "$joined")"
  # Over an old file: Yes to replace it; the join has written the first
  # piece when it asks for the second, which is missing, and Escape there
  # ends it.
  echo 'the old big.bin' >"$joined/big.bin"
  cp "$joined/big.bin" "$work/old"
  mv "$disk/B.002" "$work"
  xdotool key Return
  wait_box Mendra
  close_box Mendra y
  wait_box Mendra
  snap root "$artefacts/${name}_missing_piece.png"
  close_box Mendra Escape
  wait_box Mendra
  snap root "$artefacts/${name}_aborted.png"
  close_box Mendra Return
  wait_run Mendra "$joined/big.bin"
  [ "$(ls "$joined")" = big.bin ] || fail "a stopped join left $(ls "$joined")"
  same "$joined/big.bin" "$work/old" || fail "a stopped join changed the old file ($(stat -c %s "$joined/big.bin") bytes)"
  ;;
*)
  echo "unknown case $row"
  exit 2
  ;;
esac
echo "window case $row ($manager) under $DISPLAY passed"
