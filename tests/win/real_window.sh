# Sourced by the real-window scripts: an X server of the script's own and the
# ways to wait on what a step needs (a window, a file, pixels that stopped
# changing), never on the clock. A script either starts its session here
# (real_window_session) or sets `work` (a scratch folder) and defines fail
# (message) itself.

# The session of a script: a scratch folder (work), the processes started
# (pids, ended on exit, the programs before the X server they would report
# gone), a fail that keeps a screenshot of the screen and ends the script,
# and an Xvfb of its own.
real_window_session() { # name artefact-directory
  session_name="$1" session_artefacts="$2"
  work="$(mktemp -d "/tmp/$1.XXXXXX")"
  pids=()
  trap end_session EXIT
  fail() {
    echo "FAIL ($session_name): $*"
    import -window root "$session_artefacts/${session_name}_failure.png" 2>/dev/null || true
    exit 1
  }
  start_xvfb 1024x768x24
  pids+=("$xvfb_pid")
}
end_session() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -CONT "${pids[i]}" 2>/dev/null || true
    kill "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}

# Polls a condition every tenth of a second, at most the given number of
# times; 1 when it never held.
poll_until() { # tenths command...
  local tenths="$1"
  shift
  for _ in $(seq "$tenths"); do "$@" && return 0; sleep 0.1; done
  return 1
}

# Waits for a condition; only a wait far past any slow machine's (two
# minutes) counts as a failure.
wait_until() { # description command...
  local what="$1"
  shift
  poll_until 1200 "$@" && return 0
  fail "waited in vain for $what"
  return 1
}

# Starts Xvfb on a display number nobody uses (it writes the one it took to
# fd 3, in a file of its own for each server) and exports DISPLAY; its pid
# is in xvfb_pid.
start_xvfb() { # screen-geometry [Xvfb options...]
  local geometry="$1" number
  shift
  number="$(mktemp "$work/display.XXXXXX")"
  Xvfb -displayfd 3 -noreset "$@" -screen 0 "$geometry" -nolisten tcp 3>"$number" >>"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until "Xvfb" test -s "$number"
  export DISPLAY=":$(head -n 1 "$number")"
}

# Starts a window manager (openbox) on DISPLAY and waits until it runs:
# it has named itself on the root window and run its start-up command, so
# a window mapped from now on is managed. Its pid is in manager_pid.
start_manager() { # manager
  local ready
  ready="$(mktemp -u "$work/manager.XXXXXX")"
  "$1" --startup "touch $ready" >"$work/manager.log" 2>&1 &
  manager_pid=$!
  wait_until "$1 to start" manager_running "$ready"
}
manager_running() { [ -e "$1" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
shown() { [ -n "$(visible "$1")" ]; }
window_of() { wait_until "a window titled $1" shown "$1"; visible "$1" | head -n 1; }
at_place() { eval "$(xdotool getwindowgeometry --shell "$1")"; [ "$X" = "$2" ] && [ "$Y" = "$3" ]; }

# Pixels of a colour in an area WxH+X+Y of a screenshot.
count_colour() {
  convert "$1" -crop "$2" +repage -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}

# A screenshot once two in a row are the same: the program has painted.
snap() { # window file
  import -window "$1" "$2"
  for _ in $(seq 100); do
    import -window "$1" "$work/again.png"
    cmp -s <(convert "$2" rgb:-) <(convert "$work/again.png" rgb:-) && return 0
    mv "$work/again.png" "$2"
  done
}

# Every character beyond ASCII that a test types gets a key of its own
# before the programs start: xdotool would otherwise remap a spare key for
# each, and the next one could remap it before the program read the press.
keys_for() { # text...
  local free_keys mapping=() k=0 c
  free_keys=($(xmodmap -pke | awk 'NF == 3 { print $2 }'))
  for c in $(printf '%s' "$*" | grep -o '[^ -~]' | sort -u); do
    mapping+=(-e "keycode ${free_keys[$k]} = $(printf 'U%04X' "'$c")")
    k=$((k + 1))
  done
  [ ${#mapping[@]} -eq 0 ] || xmodmap "${mapping[@]}"
}

# Types text: ASCII as typed, every other character by its own key (keys_for).
type_text() {
  local text="$1" plain="" c i
  for ((i = 0; i < ${#text}; i++)); do
    c="${text:i:1}"
    if [[ "$c" == [\ -~] ]]; then
      plain+="$c"
    else
      [ -z "$plain" ] || xdotool type -- "$plain"
      plain=""
      xdotool key "$(printf 'U%04X' "'$c")"
    fi
  done
  [ -z "$plain" ] || xdotool type -- "$plain"
}
