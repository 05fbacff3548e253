#!/usr/bin/env bash
# mendra against cat on one hot-cache set: 1 GiB cut by kerfa into pieces of
# 730100 bytes. cat only copies the pieces; mendra checks every header and
# every checksum and writes the joined file. Prints both medians, their
# ratio, and mendra's peak resident memory.
# BUILD_DIR names the build to measure (build/default by default); BENCH_DIR
# the folder for the 3 GiB of files (a fresh temporary one by default).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${BUILD_DIR:-build/default}")
kerfa=$build/bin/kerfa
mendra=$build/bin/mendra
if [ -n "${BENCH_DIR:-}" ]; then
  work=$BENCH_DIR
  mkdir -p "$work"
  trap 'rm -rf "$work"/source "$work"/base.* "$work"/out "$work"/runs.json' EXIT
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
cd "$work"

head -c 1073741824 /dev/urandom > source
"$kerfa" source base 730100 > /dev/null
"$mendra" base out > /dev/null
cmp source out

# Each run starts with no dirty pages pending, so neither command pays for the
# write-back of the other's output.
hyperfine --prepare sync --warmup 3 --runs 20 --export-json runs.json \
  -n mendra "$mendra base out" \
  -n cat "cat base.* > out"

python3 - <<'PY'
import json
runs = {r["command"]: r["median"] for r in json.load(open("runs.json"))["results"]}
print(f"median mendra {runs['mendra']:.3f} s, cat {runs['cat']:.3f} s, ratio {runs['mendra'] / runs['cat']:.2f}")
PY
/usr/bin/time -v "$mendra" base out 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): /peak RSS of mendra (KiB): /p'
