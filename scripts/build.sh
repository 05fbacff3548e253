#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (when any is
# missing), then configures and builds every preset: the default build, the
# sanitizer build and the clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  xvfb xdotool x11-apps x11-utils imagemagick hyperfine time
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

for preset in default sanitize clang; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
