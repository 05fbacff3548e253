#!/usr/bin/env bash
# The window joiner against mendra on the hot-cache set of the mendra
# benchmark: 1 GiB cut by kerfa into pieces of 730100 bytes. wmendra runs on
# the headless display, driven the way a user drives it (piece and output
# typed, Accept pressed), with its progress window and the message pump
# before every block. Prints both medians and their ratio (target <= 1.1).
# BUILD_DIR names the build to measure (build/default by default); BENCH_DIR
# the folder for the 3 GiB of files (a fresh temporary one by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${BUILD_DIR:-build/default}")
kerfa=$build/split/kerfa
mendra=$build/join/mendra
driver=$build/bench/wmendra/wmendra_bench_driver
for program in "$kerfa" "$mendra" "$driver"; do
  [ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
done
work=$(realpath -m "${BENCH_DIR:-$(mktemp -d)}")
mkdir -p "$work"
trap 'rm -rf "$work"/source "$work"/base.* "$work"/mendra.out "$work"/WMENDRA.OUT "$work"/runs.json' EXIT
cd "$work"

head -c 1073741824 /dev/urandom > source
"$kerfa" source base 730100 > /dev/null
"$mendra" base mendra.out > /dev/null
cmp source mendra.out
"$driver" "$work" BASE.001 WMENDRA.OUT > /dev/null
cmp source WMENDRA.OUT

# Each run starts with no dirty pages pending, so neither program pays for
# the write-back of the other's output.
hyperfine --prepare sync --warmup 1 --runs "${KERFA_BENCH_RUNS:-5}" --export-json runs.json \
  -n mendra "$mendra base mendra.out" \
  -n wmendra "$driver $work BASE.001 WMENDRA.OUT"

python3 - <<'PY'
import json
runs = {r["command"]: r["median"] for r in json.load(open("runs.json"))["results"]}
print(f"median mendra {runs['mendra']:.3f} s, wmendra {runs['wmendra']:.3f} s, "
      f"ratio {runs['wmendra'] / runs['mendra']:.2f} (target <= 1.1)")
PY
