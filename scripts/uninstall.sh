#!/usr/bin/env bash
# Takes away what `cmake --install BUILD` put in place: the files its
# install manifest lists, then every directory that removing them left
# empty (the prefix itself and its bin, share and share/man stay, as the
# system made them), and brings the desktop's caches up to date
# (desktop_caches.sh).
#
# Usage: scripts/uninstall.sh [BUILD-DIRECTORY]   (default build/default; as root for /usr/local)
set -euo pipefail
manifest="${1:-build/default}/install_manifest.txt"
[ -r "$manifest" ] || { echo "no $manifest: nothing was installed from that build"; exit 1; }

mapfile -t files <"$manifest"
[ ${#files[@]} -gt 0 ] || exit 0
# The prefix is what comes before bin/ or share/ in the installed paths.
prefix=$(printf '%s\n' "${files[@]}" | sed -n 's%^\(.*\)/\(bin\|share\)/.*%\1%p' | head -n 1)
[ -n "$prefix" ] || { echo "$manifest names no file under a bin/ or share/ directory"; exit 1; }
share="$prefix/share"

rm -f -- "${files[@]}"

"$(dirname "$0")/desktop_caches.sh" "$prefix"

keep=("$prefix" "$prefix/bin" "$share" "$share/man")
for file in "${files[@]}" "$share/mime/packages" "$share/icons/hicolor/x"; do
  dir=$(dirname -- "$file")
  while [[ $dir == "$prefix"/* && -d $dir ]] && ! [[ " ${keep[*]} " == *" $dir "* ]]; do
    rmdir -- "$dir" 2>/dev/null || break
    dir=$(dirname -- "$dir")
  done
done
