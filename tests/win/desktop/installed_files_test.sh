#!/usr/bin/env bash
# What a package of the window programs puts on the desktop: installs the
# build into a scratch prefix and checks the icons at every size of the
# hicolor layout (PNG files of exactly that size, the larger ones the
# 32-pixel picture grown without blur), the desktop entries (a file, the
# window class, the piece type) and the piece file type
# (update-mime-database, when installed, compiles it, and gio finds the type
# of a piece by its magic under any name, and never of a .001 without it).
#
# Usage: installed_files_test.sh BUILD-DIRECTORY
set -euo pipefail

build="$(realpath "$1")"
prefix="$(mktemp -d /tmp/kerfa_install.XXXXXX)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
share="$prefix/share"
status=0
fail() { echo "FAIL: $*"; status=1; }

# A PNG's width and height are the big-endian words at bytes 16 and 20.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

for program in wkerfa wmendra; do
  for size in 16 24 32 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x${size}/apps/$program.png"
    if [ ! -f "$icon" ]; then
      fail "no $icon"
    elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
      fail "$icon is $(png_size "$icon")"
    fi
  done
  # Without blur: a larger icon is the 32-pixel picture with every pixel
  # grown whole, so sampling it back gives that picture exactly.
  if command -v compare >/dev/null; then
    base="$share/icons/hicolor/32x32/apps/$program.png"
    for size in 64 128 256; do
      icon="$share/icons/hicolor/${size}x${size}/apps/$program.png"
      [ -f "$icon" ] && [ -f "$base" ] || continue
      convert "$icon" -sample 32x32 "$prefix/sampled.png"
      differ="$(compare -metric AE "$prefix/sampled.png" "$base" null: 2>&1 || true)"
      [ "$differ" = 0 ] || fail "$icon is not the 32-pixel picture grown ($differ pixels differ)"
    done
  fi
  entry="$share/applications/$program.desktop"
  [ -f "$entry" ] || { fail "no $entry"; continue; }
  grep -qx "Exec=$program %f" "$entry" || fail "$entry does not take a file"
  class="$(printf '%s' "${program:0:1}" | tr a-z A-Z)${program:1}"
  grep -qx "StartupWMClass=$class" "$entry" || fail "$entry has no StartupWMClass=$class"
done
grep -qx 'MimeType=application/x-kerfa-piece;' "$share/applications/wmendra.desktop" ||
  fail "wmendra.desktop does not name the piece type"
# wkerfa takes any file, so it claims no type: a desktop offers it under
# "Open with" without making it the default for any of them.
! grep -q '^MimeType=' "$share/applications/wkerfa.desktop" || fail "wkerfa.desktop claims file types"
for program in wkerfa wmendra; do
  grep -q '^Keywords=..*;$' "$share/applications/$program.desktop" || fail "$program.desktop has no Keywords"
done

xml="$share/mime/packages/kerfa-piece.xml"
[ -f "$xml" ] || fail "no $xml"
if command -v update-mime-database >/dev/null && [ -f "$xml" ]; then
  update-mime-database "$share/mime" 2>/dev/null || fail "update-mime-database"
  ! grep -q 'kerfa-piece' "$share/mime/globs2" || fail "a glob claims pieces by name: $(cat "$share/mime/globs2")"
  # The magic decides, under any name; a .001 without it is no piece.
  if command -v gio >/dev/null; then
    printf 'FORM\0\0\0\100KRFAINFO' >"$prefix/piece.bin"
    printf 'FORM\0\0\0\100KRFAINFO' >"$prefix/disk.001"
    head -c 4096 /dev/urandom >"$prefix/random.001"
    head -c 4096 /dev/urandom >"$prefix/movie.avi.001"
    printf 'FORM\0\0\0\100AIFF' >"$prefix/sound.001"
    for file in piece.bin disk.001 random.001 movie.avi.001 sound.001; do
      type="$(XDG_DATA_HOME="$share" XDG_DATA_DIRS="$share:/usr/share" \
              gio info -a standard::content-type "$prefix/$file" 2>/dev/null | sed -n 's/.*content-type: //p')"
      case $file in
        piece.bin | disk.001) [ "$type" = application/x-kerfa-piece ] || fail "$file is taken for '$type'" ;;
        *) [ "$type" != application/x-kerfa-piece ] && [ -n "$type" ] || fail "$file is taken for '$type'" ;;
      esac
    done
  fi
fi
exit $status
