#!/usr/bin/env bash
# Renders every manual page given with all of groff's warnings switched on,
# and as man(1) does; any warning or error fails the test.
set -euo pipefail
status=0
for page in "$@"; do
  for render in "groff -man -Tutf8 -ww -z" "man --warnings -l -Tutf8"; do
    if ! messages=$(LC_ALL=C.UTF-8 $render "$page" 2>&1 >/dev/null) || [ -n "$messages" ]; then
      echo "$render $page:"
      echo "$messages"
      status=1
    fi
  done
done
exit $status
