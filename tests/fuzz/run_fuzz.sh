#!/usr/bin/env bash
# Builds the fuzz preset and runs the piece reader's fuzzer for a bounded
# time (FUZZ_SECONDS, 60 by default). Each input must finish within 10 s (an
# input takes well under 0.1 s; the margin is for a loaded machine, where one
# unlink has been seen to wait more than a second);
# a crash, a hang or a leak fails the run and leaves the input that caused it
# in the build directory's fuzz-artifacts folder.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)

build=$(realpath -m "${FUZZ_BUILD_DIR:-build/fuzz}")
seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" --target fuzz_piece_reader

# The target works in a scratch folder of its own, so every path it gets is absolute.
# New inputs go to the first corpus folder, so the seeds in the tree stay as they are.
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if ! "$build/tests/fuzz/fuzz_piece_reader" -max_total_time="$seconds" -timeout=10 -detect_leaks=1 \
    -dict="$root/tests/fuzz/piece.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 \
    "$found" "$root/tests/fuzz/corpus"; then
  echo "fuzzing failed: see $artifacts" >&2
  exit 1
fi
