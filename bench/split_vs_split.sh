#!/usr/bin/env bash
# Times kerfa against GNU split -b with the same piece-file size, on the same
# hot-cache input, and reports the median wall-time ratio (kerfa / split) and
# kerfa's peak resident memory. Two cases: a 1 GiB file cut for 720K disks
# (730100-byte pieces) and a 64 MiB file in 1024-byte pieces, where the cost
# of each piece file dominates.
#
# Each run starts after a sync, so no run pays for the write-back of the one
# before it.
#
# Usage: bench/split_vs_split.sh [path/to/kerfa] [work directory]
# The work directory (default: a new one under /tmp) must hold about 2.3 GiB;
# everything made in it is deleted at the end.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
kerfa="$(realpath "${1:-$here/build/default/bin/kerfa}")"
[ -x "$kerfa" ] || { echo "no kerfa at $kerfa (build first, or pass its path)" >&2; exit 1; }
for tool in hyperfine split python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work="$(mktemp -d "${2:-/tmp}/kerfa-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir out

runs="${KERFA_BENCH_RUNS:-10}"
summary=()

# bench_case label input-size piece-size
bench_case() {
  local label="$1" bytes="$2" piece="$3"
  head -c "$bytes" /dev/urandom >in.dat
  cat in.dat >/dev/null # hot cache for both programs
  echo "== $label: $(numfmt --to=iec "$bytes") input, $piece-byte pieces"
  hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$label.json" \
    --prepare "rm -rf out && mkdir out && sync" \
    -n kerfa "cd out && '$kerfa' ../in.dat k $piece >/dev/null" \
    -n split "cd out && split -b $piece ../in.dat s"
  local ratio
  ratio="$(python3 - "$label.json" <<'EOF'
import json, sys
runs = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print(f'{runs["kerfa"] / runs["split"]:.3f} {runs["kerfa"]:.3f} {runs["split"]:.3f}')
EOF
)"
  read -r r k s <<<"$ratio"
  echo "$label: median kerfa ${k}s, split ${s}s, ratio kerfa/split = $r"

  rm -rf out && mkdir out
  local rss
  rss="$(cd out && /usr/bin/time -v "$kerfa" ../in.dat k "$piece" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ {print $2}')"
  echo "$label: kerfa peak RSS ${rss} KiB"
  summary+=("$label: ratio $r (kerfa ${k}s, split ${s}s), kerfa peak RSS ${rss} KiB")
  rm -rf out in.dat && mkdir out
}

bench_case large 1073741824 730100
bench_case small 67108864 1024

echo "== summary (targets: ratio at most 1.0, peak RSS below 4096 KiB)"
printf '%s\n' "${summary[@]}"
