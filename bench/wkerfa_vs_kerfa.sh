#!/usr/bin/env bash
# The window splitter against kerfa: a 1 GiB hot-cache file cut into pieces
# of at most 730100 bytes. wkerfa runs on the headless display, driven the
# way a user drives it (names and chunk size typed, Accept pressed), with its
# progress window and the message pump before every block; then the real
# wkerfa in an X window under Xvfb, driven by xdotool, timed from the key
# that presses Accept until the last piece is complete. Prints the medians
# and the ratios (target <= 1.1).
#
# BUILD_DIR names the build to measure (build/default by default), BENCH_DIR
# the folder for the 2 GiB of files (a fresh temporary one by default),
# KERFA_BENCH_RUNS the runs of each headless command (5).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${BUILD_DIR:-build/default}")
kerfa=$build/bin/kerfa
driver=$build/bench/wkerfa/wkerfa_bench_driver
wkerfa=$build/bin/wkerfa
for program in "$kerfa" "$driver" "$wkerfa"; do
  [ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }
work=$(realpath "${BENCH_DIR:-$(mktemp -d)}")
mkdir -p "$work/w" "$work/k"
xvfb_pid="" wkerfa_pid=""
cleanup() {
  [ -n "$wkerfa_pid" ] && kill "$wkerfa_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work/w" "$work/k" "$work/runs.json"
}
trap cleanup EXIT

head -c 1073741824 /dev/urandom > "$work/w/SOURCE.BIN"
ln "$work/w/SOURCE.BIN" "$work/k/SOURCE.BIN"
cat "$work/w/SOURCE.BIN" > /dev/null

# wkerfa names the input C:\SOURCE.BIN (13 characters): D = 730100 - 76 - 14.
data=$((730100 - 76 - 14))
count=$(( (1073741824 + data - 1) / data ))
last_size=$(( 76 + 14 + 1073741824 - (count - 1) * data ))
last=$(printf "PIECE.%03d" "$count")

# A check run of each, then the timed runs; each starts with no dirty pages
# pending, so neither program pays for the write-back of the other's pieces.
(cd "$work/k" && "$kerfa" SOURCE.BIN PIECE 730100 > /dev/null)
"$driver" "$work/w" SOURCE.BIN PIECE 730100 > /dev/null
[ "$(stat -c %s "$work/w/$last")" -eq "$last_size" ] || { echo "wkerfa wrote no complete set" >&2; exit 1; }
hyperfine --prepare "rm -f $work/k/PIECE.* $work/w/PIECE.*; sync" --runs "${KERFA_BENCH_RUNS:-5}" \
  --export-json "$work/runs.json" \
  -n kerfa "cd $work/k && $kerfa SOURCE.BIN PIECE 730100" \
  -n wkerfa "$driver $work/w SOURCE.BIN PIECE 730100"
python3 - "$work/runs.json" <<'PY'
import json, sys
runs = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f"headless: median kerfa {runs['kerfa']:.3f} s, wkerfa {runs['wkerfa']:.3f} s, "
      f"ratio {runs['wkerfa'] / runs['kerfa']:.2f} (target <= 1.1)")
PY
kerfa_median=$(python3 -c "import json,sys; print([r['median'] for r in json.load(open(sys.argv[1]))['results'] if r['command']=='kerfa'][0])" "$work/runs.json")

# The real window under Xvfb, when it is there.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "Xvfb run skipped: $tool is not installed"; exit 0; }
done
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")"
rm -f "$work/w"/PIECE.*
sync
(cd "$work/w" && KERFA_DRIVES="C=$work/w,fixed" exec "$wkerfa") &
wkerfa_pid=$!
# Only a mapped window takes the focus (X_SetInputFocus answers BadMatch for
# one not yet mapped), so the search waits for the window to be visible.
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Kerfa File$' | head -n 1 || true)
[ -n "$window" ] || { echo "Xvfb run: wkerfa opened no X window" >&2; exit 1; }
xdotool windowfocus --sync "$window"
# Focus starts in the input name field; the ring goes on to the chunk-size
# field, the input list, the output name field, the output list and Accept.
retype() { xdotool key End shift+Home; xdotool type --delay 5 "$1"; }
retype SOURCE.BIN
xdotool key Tab; retype 730100
xdotool key Tab Tab; retype PIECE
xdotool key Tab Tab
sleep 0.5
start=$(date +%s.%N)
xdotool key space
until [ -f "$work/w/$last" ] && [ "$(stat -c %s "$work/w/$last")" -eq "$last_size" ]; do sleep 0.005; done
end=$(date +%s.%N)
python3 - "$start" "$end" "$kerfa_median" <<'PY'
import sys
start, end, kerfa = map(float, sys.argv[1:])
print(f"Xvfb: wkerfa {end - start:.3f} s, ratio {(end - start) / kerfa:.2f} to kerfa's median (target <= 1.1)")
PY
