#!/usr/bin/env bash
# The README's way in and out without the package: installs the build into
# a scratch prefix beside another program's desktop entry, refreshes the
# desktop's caches, then uninstalls; only the prefix's own directories, the
# other entry and the cache that indexes it may be left.
# Usage: uninstall_test.sh BUILD-DIRECTORY SOURCE-DIRECTORY
set -euo pipefail
build=$(realpath "$1")
scripts=$(realpath "$2")/scripts
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
mkdir -p "$prefix/share/applications"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=true %%f\nMimeType=text/plain;\n' \
  >"$prefix/share/applications/other.desktop"

cmake --install "$build" --prefix "$prefix" >/dev/null
"$scripts/desktop_caches.sh" "$prefix" 2>/dev/null
[ ! -d "$prefix/share/mime" ] || [ -f "$prefix/share/mime/mime.cache" ] ||
  { echo "the MIME database was not compiled"; exit 1; }
"$scripts/uninstall.sh" "$build" 2>/dev/null

left=$(cd "$prefix" && find . | sort | paste -s -d' ' -)
expected=". ./bin ./share ./share/applications ./share/applications/other.desktop ./share/man"
command -v update-desktop-database >/dev/null &&
  expected=". ./bin ./share ./share/applications ./share/applications/mimeinfo.cache ./share/applications/other.desktop ./share/man"
[ "$left" = "$expected" ] || { echo "left after uninstalling: $left"; exit 1; }
grep -q '^text/plain=other.desktop;$' "$prefix/share/applications/mimeinfo.cache" 2>/dev/null ||
  ! command -v update-desktop-database >/dev/null || { echo "the cache lost the other entry"; exit 1; }
grep -q 'wkerfa\|wmendra' "$prefix/share/applications/mimeinfo.cache" 2>/dev/null &&
  { echo "the cache still names the window programs"; exit 1; }
exit 0
