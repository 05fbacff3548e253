#!/usr/bin/env bash
# The window joiner against mendra on the hot-cache set of the mendra
# benchmark: 1 GiB cut by kerfa into pieces of 730100 bytes. wmendra runs on
# the headless display, driven the way a user drives it (the first piece
# double-clicked, the proposed output name kept, Accept pressed), with its
# progress window and the message pump before every block. Prints both
# medians and their ratio (target <= 1.1), and the same for the join alone,
# from the press of Accept.
# BUILD_DIR names the build to measure (build/default by default); BENCH_DIR
# the folder for the 3 GiB of files (a fresh temporary one by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${BUILD_DIR:-build/default}")
kerfa=$build/bin/kerfa
mendra=$build/bin/mendra
driver=$build/bench/wmendra/wmendra_bench_driver
for program in "$kerfa" "$mendra" "$driver"; do
  [ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
done
work=$(realpath -m "${BENCH_DIR:-$(mktemp -d)}")
mkdir -p "$work"
trap 'rm -rf "$work"/src "$work"/source "$work"/base.* "$work"/mendra.out "$work"/runs.json' EXIT
cd "$work"

# The source lies in a folder of its own: wmendra joins into the name stored
# in the pieces, as proposed, in the folder of the set.
mkdir -p src
head -c 1073741824 /dev/urandom > src/source
"$kerfa" src/source base 730100 > /dev/null
"$mendra" base mendra.out > /dev/null
cmp src/source mendra.out
"$driver" "$work" base.001 > /dev/null
cmp src/source source

# Each run starts with no dirty pages pending, so neither program pays for
# the write-back of the other's output, and without wmendra's output, which
# it would otherwise ask to replace.
hyperfine --prepare "rm -f '$work/source'; sync" --warmup 1 --runs "${KERFA_BENCH_RUNS:-5}" --export-json runs.json \
  -n mendra "$mendra base mendra.out" \
  -n wmendra "$driver $work base.001"

# The driver prints the time from the press of Accept until the join has
# returned: the join alone, without the start of the window and the choice
# of the piece (each of which lists the folder of 1471 pieces).
joins=()
for _ in $(seq "${KERFA_BENCH_RUNS:-5}"); do
  rm -f source
  sync
  joins+=("$("$driver" "$work" base.001)")
done

python3 - "${joins[@]}" <<'PY'
import json, statistics, sys
runs = {r["command"]: r["median"] for r in json.load(open("runs.json"))["results"]}
join = statistics.median(float(t) for t in sys.argv[1:])
print(f"median mendra {runs['mendra']:.3f} s, wmendra {runs['wmendra']:.3f} s, "
      f"ratio {runs['wmendra'] / runs['mendra']:.2f} (target <= 1.1)")
print(f"median wmendra join from Accept {join:.3f} s, ratio to mendra {join / runs['mendra']:.2f}")
PY
