# The Debian packages of the build and of the tests, and the routine that
# installs those missing (apt-get, as root or with sudo). Sourced by
# build.sh and test.sh.

# Building the four programs; dpkg-dev gives the release build Debian's
# hardening flags (dpkg-buildflags) and makes the package (cpack -G DEB).
build_packages=(
  cmake ninja-build g++ dpkg-dev
  libx11-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libpng-dev
  libisal-dev libssl-dev pkgconf
)

# The tests and benchmarks: the second compiler and the sanitizer and fuzzer
# runtimes, GoogleTest and Google Benchmark, the real-window tools, the
# whole-program benchmarks and their splitting peer 7z, strace for the read-ahead
# of a set on disk, and the checks of the
# manual pages, the completion (typed into a bash on a pseudo-terminal by
# python3) and the Debian package.
test_packages=(
  clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool x11-apps x11-utils imagemagick openbox desktop-file-utils
  hyperfine time python3 p7zip-full par2 strace
  groff-base man-db bash-completion lintian
  fonts-nanum x11-xserver-utils shared-mime-info libglib2.0-bin
)

install_missing() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "== installing ${missing[*]}"
  # Another apt run may hold the lock for a while; wait for it.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
}
