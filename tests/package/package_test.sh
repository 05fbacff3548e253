#!/usr/bin/env bash
# Makes the Debian package of a build with CPack and checks it as a packager
# would: its control fields, that it holds the programs (stripped), their
# manual pages, the desktop files, the licence, README, changelog and bash
# completion; then unpacks it into a scratch root, splits and joins a file
# with the unpacked programs, and runs lintian, which must report no error.
# Arguments: build directory, source directory, version, the programs.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
shift 3
programs=("$@")

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian readelf; do
  command -v "$tool" >/dev/null || { echo "missing $tool (packages dpkg-dev, lintian, binutils)"; exit 1; }
done
[ -r /usr/share/bash-completion/bash_completion ] || { echo "missing bash-completion"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb="$work/cpack/kerfa_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "no $deb; CPack made:"; ls "$work/cpack"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kerfa ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -gt 2 ] || fail "Description has no long text"
# Computed by dpkg-shlibdeps: every program needs the C library.
[[ $(field Depends) == *libc6* ]] || fail "Depends lacks libc6: '$(field Depends)'"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents"
has() { grep -qx -- "$1" "$work/contents" || fail "the package lacks $1"; }
has_some() { grep -qx -- "$1" "$work/contents" || fail "the package holds nothing like $1"; }
for program in "${programs[@]}"; do
  has "/usr/bin/$program"
  has "/usr/share/man/man1/$program.1.gz"
done
for doc in copyright README.md changelog.gz; do
  has "/usr/share/doc/kerfa/$doc"
done
has /usr/share/bash-completion/completions/kerfa
has /usr/share/bash-completion/completions/mendra
if [[ " ${programs[*]} " == *" wkerfa "* ]]; then
  has_some '/usr/share/applications/[a-z]*\.desktop'
  has_some '/usr/share/icons/hicolor/[0-9x]*/apps/[a-z]*\.png'
fi

root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in "${programs[@]}"; do
  if readelf -S "$root/usr/bin/$program" | grep -q -e '\.symtab' -e '\.debug_'; then
    fail "$program is not stripped"
  fi
done
cmp -s "$root/usr/share/doc/kerfa/copyright" "$source_dir/LICENSE" || fail "copyright is not the LICENSE"
gzip -dc "$root/usr/share/doc/kerfa/changelog.gz" >"$work/changelog"
logged=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, the package $version"

# bash-completion finds the completion of both programs where it was installed.
for program in kerfa mendra; do
  loaded=$(XDG_DATA_DIRS="$root/usr/share" bash -c \
    'source /usr/share/bash-completion/bash_completion; __load_completion "$1"; complete -p "$1"' loader "$program" 2>&1) || true
  [[ $loaded == "complete -F _$program $program" ]] || fail "bash-completion does not load the completion of $program: $loaded"
done

# A round trip with the unpacked programs: a split into several pieces with
# an odd last one, then a join under the name stored in the pieces.
mkdir "$work/pieces" "$work/joined"
head -c 300001 /dev/urandom >"$work/pieces/in.dat"
(cd "$work/pieces" && "$root/usr/bin/kerfa" in.dat disk 100000 >"$work/kerfa.out") || fail "kerfa failed: $(cat "$work/kerfa.out")"
[ -f "$work/pieces/disk.004" ] && [ ! -e "$work/pieces/disk.005" ] || fail "kerfa did not write 4 pieces"
(cd "$work/joined" && printf 'y\n' | "$root/usr/bin/mendra" ../pieces/disk >"$work/mendra.out") ||
  fail "mendra failed: $(cat "$work/mendra.out")"
cmp -s "$work/pieces/in.dat" "$work/joined/in.dat" || fail "the joined file differs from the source"

lintian_status=0
lintian --fail-on error --display-info --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 || lintian_status=$?
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors (status $lintian_status)"
echo "lintian:"
cat "$work/lintian.out"

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") passed"
