#!/usr/bin/env bash
# The version is written once, as the project's version in CMakeLists.txt;
# the programs take it from there at build time. The documents that carry it
# as text must agree: every manual page's title line, the newest released
# entry of CHANGELOG.md and of the Debian changelog, and the two changelogs
# list the same released versions.
# Usage: version_test.sh VERSION SOURCE_DIR
set -euo pipefail
version=$1
source_dir=$2
status=0

for page in "$source_dir"/man/*.1; do
  if ! grep -q "^\.TH [A-Z]* 1 [0-9-]* \"kerfa $version\" " "$page"; then
    echo "$page: the title line does not name kerfa $version: $(grep '^\.TH' "$page")"
    status=1
  fi
done

newest=$(head -n 1 "$source_dir/packaging/changelog")
if [[ $newest != "kerfa ($version) "* ]]; then
  echo "packaging/changelog: the newest entry is not $version: $newest"
  status=1
fi
newest=$(sed -n 's/^## \([0-9][^ ]*\).*/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)
if [ "$newest" != "$version" ]; then
  echo "CHANGELOG.md: the newest released entry is '$newest', not $version"
  status=1
fi
ours=$(sed -n 's/^## \([0-9][^ ]*\).*/\1/p' "$source_dir/CHANGELOG.md" | paste -s -d' ' -)
debian=$(sed -n 's/^kerfa (\([^)]*\)).*/\1/p' "$source_dir/packaging/changelog" | paste -s -d' ' -)
if [ "$ours" != "$debian" ]; then
  echo "CHANGELOG.md lists the versions '$ours', packaging/changelog '$debian'"
  status=1
fi
exit $status
