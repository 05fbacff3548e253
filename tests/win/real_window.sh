# Sourced by the real-window scripts: an X server of the script's own and the
# ways to wait on what a step needs (a window, a file, pixels that stopped
# changing), never on the clock. The script sets `work` (a scratch folder)
# and defines fail (message) before sourcing this.

# Polls a condition every tenth of a second; only a wait far past any slow
# machine's (two minutes) counts as a failure.
wait_until() { # description command...
  local what="$1"
  shift
  for _ in $(seq 1200); do "$@" && return 0; sleep 0.1; done
  fail "waited in vain for $what"
  return 1
}

# Starts Xvfb on a display number nobody uses (it writes the one it took to
# fd 3) and exports DISPLAY; its pid is in xvfb_pid.
start_xvfb() { # screen-geometry
  Xvfb -displayfd 3 -noreset -screen 0 "$1" -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  wait_until "Xvfb" test -s "$work/display"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
shown() { [ -n "$(visible "$1")" ]; }
window_of() { wait_until "a window titled $1" shown "$1"; visible "$1" | head -n 1; }
at_place() { eval "$(xdotool getwindowgeometry --shell "$1")"; [ "$X" = "$2" ] && [ "$Y" = "$3" ]; }

# A screenshot once two in a row are the same: the program has painted.
snap() { # window file
  import -window "$1" "$2"
  for _ in $(seq 100); do
    import -window "$1" "$work/again.png"
    cmp -s <(convert "$2" rgb:-) <(convert "$work/again.png" rgb:-) && return 0
    mv "$work/again.png" "$2"
  done
}
