# What the desktop tests share, sourced by them: a scratch directory, the
# processes started (ended on exit), the failures counted in status, an
# Xvfb of its own at a density (DISPLAY set to it) with or without openbox,
# and the wait for a window by its title.

# The scale comes from each test's own display, never from the user's setting.
unset KERFA_SCALE
# A command that fails outside a check says where, rather than ending the
# test without a word.
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND"' ERR
status=0
fail() { echo "FAIL: $*"; status=1; }
# The shared waits (wait_until, snap), the X server and the manager's start;
# window_of below also takes a process.
. "$(dirname "${BASH_SOURCE[0]}")/../real_window.sh"
work="$(mktemp -d /tmp/kerfa_desktop.XXXXXX)"
pids=()
trap end_session EXIT

# start_desktop DPI WIDTHxHEIGHT [openbox]
start_desktop() {
  start_xvfb "${2}x24" -dpi "$1"
  pids+=("$xvfb_pid")
  [ -n "${3:-}" ] || return 0
  start_manager "$3"
  pids+=("$manager_pid")
}

# The visible window of a title, of one process when its id is given,
# waited for as long as wait_until waits; empty when none came.
window_of() {
  local of=()
  [ -n "${2:-}" ] && of=(--pid "$2")
  window_id=""
  poll_until 1200 visible_window "$1" "${of[@]}" || true
  echo "$window_id"
}
# The first visible window titled $1 (xdotool search options after it) in
# window_id; 1 when there is none yet.
visible_window() {
  window_id="$(xdotool search --onlyvisible "${@:2}" --name "^$1\$" 2>/dev/null | head -n 1 || true)"
  [ -n "$window_id" ]
}
