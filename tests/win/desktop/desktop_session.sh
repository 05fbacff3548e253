# What the desktop tests share, sourced by them: a scratch directory, the
# processes started (ended on exit), the failures counted in status, an
# Xvfb of its own at a density (DISPLAY set to it) with or without openbox,
# and the wait for a window by its title.

# The scale comes from each test's own display, never from the user's setting.
unset KERFA_SCALE
work="$(mktemp -d /tmp/kerfa_desktop.XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
# A command that fails outside a check says where, rather than ending the
# test without a word.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
status=0
fail() { echo "FAIL: $*"; status=1; }
# The shared waits (wait_until, snap); window_of below also takes a process.
. "$(dirname "${BASH_SOURCE[0]}")/../real_window.sh"

# start_desktop DPI WIDTHxHEIGHT [openbox]
start_desktop() {
  local dpi="$1" screen="$2" manager="${3:-}" number
  # A file of its own for each server: Xvfb writes the number it took there.
  number="$(mktemp "$work/display.XXXXXX")"
  Xvfb -displayfd 3 -noreset -dpi "$dpi" -screen 0 "${screen}x24" -nolisten tcp 3>"$number" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$number" ] && break; sleep 0.1; done
  [ -s "$number" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n 1 "$number")"
  [ -n "$manager" ] || return 0
  "$manager" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
  done
  # The manager names itself before it takes its first windows: a window
  # mapped in between may stay unmapped on a loaded machine.
  sleep 1
}

# The visible window of a title, of one process when its id is given,
# waited for; empty when none came.
window_of() {
  local id="" of=()
  [ -n "${2:-}" ] && of=(--pid "$2")
  for _ in $(seq 300); do
    id="$(xdotool search --onlyvisible "${of[@]}" --name "^$1\$" 2>/dev/null | head -n 1 || true)"
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
