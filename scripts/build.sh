#!/usr/bin/env bash
# Installs the Debian packages that building the four programs needs (when
# any is missing) and builds them in the default preset, a release build,
# into build/default/bin/. The tests and the other builds are
# scripts/test.sh's, which installs what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing "${build_packages[@]}"

# A user's build never fails on a warning, also after test.sh turned that on;
# CI asks for the warnings as errors here too (KERFA_WERROR=ON), so that
# test.sh builds on these objects instead of compiling them all again.
cmake --preset default -DKERFA_TESTS=OFF -DKERFA_BENCH=OFF -DKERFA_WERROR="${KERFA_WERROR:-OFF}" --no-warn-unused-cli \
  >/dev/null
cmake --build --preset default
echo "kerfa, mendra, wkerfa and wmendra are in build/default/bin/"
