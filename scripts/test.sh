#!/usr/bin/env bash
# Runs every test: the default, sanitizer and clang builds under ctest (the
# real-window tests start their own Xvfb), then the bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in default sanitize clang; do
  echo "== ctest: $preset"
  ctest --preset "$preset"
done

if [ -x tests/fuzz/run_fuzz.sh ]; then
  echo "== fuzzing"
  tests/fuzz/run_fuzz.sh
fi
