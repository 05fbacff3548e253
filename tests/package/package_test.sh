#!/usr/bin/env bash
# Makes the Debian package of a build with CPack and checks it as a packager
# would: its control fields, that it holds the programs (stripped), their
# manual pages, the desktop files, the licence, README, changelog and bash
# completion; then unpacks it into a scratch root, splits and joins a file
# with the unpacked programs, checks what a desktop makes of its file types
# (a .001 of random bytes is no piece, wkerfa the default for no type), and
# runs lintian with every tag shown, pedantic and informational ones too,
# which must report nothing at all.
# Arguments: build directory, source directory, version, the programs.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
version=$3
shift 3
programs=("$@")

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-parsechangelog lintian readelf update-mime-database \
  update-desktop-database gio; do
  command -v "$tool" >/dev/null ||
    { echo "missing $tool (packages dpkg-dev, lintian, binutils, shared-mime-info, desktop-file-utils, libglib2.0-bin)"; exit 1; }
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

# The desktop's view once the package is in place: its file type and
# desktop entries compiled as the package's triggers would, looked up by gio
# with only the package's data and an empty configuration.
if [[ " ${programs[*]} " == *" wkerfa "* ]]; then
  share="$root/usr/share"
  update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database"
  update-desktop-database "$share/applications" || fail "update-desktop-database"
  mkdir "$work/config" "$work/home"
  # gio passes over an entry whose program is not on the PATH.
  desktop() { env -i PATH="$root/usr/bin:$PATH" HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS="$work/config" \
              XDG_DATA_HOME="$work/home" XDG_DATA_DIRS="$share" "$@"; }
  head -c 65536 /dev/urandom >"$work/random.001"
  type=$(desktop gio info -a standard::content-type "$work/random.001" | sed -n 's/.*content-type: //p')
  [ "$type" != application/x-kerfa-piece ] || fail "a .001 of random bytes is taken for a piece"
  type=$(desktop gio info -a standard::content-type "$work/pieces/disk.001" | sed -n 's/.*content-type: //p')
  [ "$type" = application/x-kerfa-piece ] || fail "a piece is taken for '$type'"
  for mime in application/octet-stream application/x-kerfa-piece; do
    desktop gio mime "$mime" >"$work/gio-mime.out" 2>&1 || true
    default=$(sed -n 's/^Default application for .*: //p' "$work/gio-mime.out")
    case $mime in
      application/octet-stream)
        ! grep -q wkerfa "$work/gio-mime.out" || fail "wkerfa is registered for $mime: $(cat "$work/gio-mime.out")" ;;
      *) [ "$default" = wmendra.desktop ] || fail "the default for $mime is '$default', not wmendra" ;;
    esac
  done
fi

# Every tag lintian knows, informational and pedantic ones included.
lintian --info --pedantic --display-experimental --tag-display-limit 0 "$deb" >"$work/lintian.out" 2>&1 ||
  fail "lintian failed (status $?)"
grep -v '^running with root privileges' "$work/lintian.out" >"$work/lintian.tags" || true
if [ -s "$work/lintian.tags" ]; then
  fail "lintian reports:"
  cat "$work/lintian.tags"
fi

[ "$failures" -eq 0 ] || exit 1
echo "package $(basename "$deb") passed"
