#!/usr/bin/env bash
# Brings the desktop's caches under an install prefix up to date after the
# window programs were installed there or taken away without the package
# (whose triggers do this): the MIME database, the desktop entries' cache
# and the icon cache of the hicolor theme, each where its tool is installed.
# A cache with nothing left to index is removed instead, so its directory
# can go too.
#
# Usage: scripts/desktop_caches.sh [PREFIX]   (default /usr/local)
set -euo pipefail
share="${1:-/usr/local}/share"

refresh() { # directory, the sources it indexes (a find -path pattern), the tool and its arguments
  local dir=$1 sources=$2
  shift 2
  [ -d "$dir" ] || return 0
  if [ -z "$(find "$dir" -type f -path "$sources" -print -quit)" ]; then
    find "$dir" -depth -type f -delete
    find "$dir" -depth -mindepth 1 -type d -empty -delete
  elif command -v "$1" >/dev/null; then
    "$@" || echo "warning: $* failed"
  fi
}
refresh "$share/mime" "$share/mime/packages/*" update-mime-database "$share/mime"
refresh "$share/applications" "*.desktop" update-desktop-database "$share/applications"
refresh "$share/icons/hicolor" "*.png" gtk-update-icon-cache -q -t -f "$share/icons/hicolor"
