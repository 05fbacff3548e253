#!/usr/bin/env bash
# Runs every test: installs the Debian packages of the build and the tests
# (when any is missing), builds the default, sanitizer and clang presets
# with warnings as errors, runs ctest in each (the real-window tests start
# their own Xvfb; the default build also checks the manual pages, the
# completion and the Debian package), then the bounded fuzzing run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${build_packages[@]}" "${test_packages[@]}"

presets=(default sanitize clang)
for preset in "${presets[@]}"; do
  echo "== build: $preset"
  cmake --preset "$preset" -DKERFA_WERROR=ON --no-warn-unused-cli >/dev/null
  cmake --build --preset "$preset"
done

for preset in "${presets[@]}"; do
  echo "== ctest: $preset"
  ctest --preset "$preset"
done

if [ -x tests/fuzz/run_fuzz.sh ]; then
  echo "== fuzzing"
  tests/fuzz/run_fuzz.sh
fi
