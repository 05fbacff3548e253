#!/usr/bin/env bash
# Completes command lines of kerfa and mendra in a fixture directory with the
# completion given, loaded the way bash-completion loads it, and compares the
# candidates with the expected ones. The options come from the programs'
# own --help, so the folder of the built programs goes first on PATH.
set -euo pipefail
completion=$(realpath "$1")
PATH=$(realpath "$2"):$PATH
loader=/usr/share/bash-completion/bash_completion
[ -r "$loader" ] || { echo "missing $loader (package bash-completion)"; exit 1; }

fixture=$(mktemp -d)
trap 'rm -rf "$fixture"' EXIT
cd "$fixture"
touch disk.001 disk.002 'my disk.001' other.001 dim.txt backup.tar.001 backup.tar.002 orphan.002 out.txt
mkdir dinner backups
touch backups/disk.001

# command line | expected candidates, sorted, separated by commas
cases=(
  "mendra di|dinner,disk"
  "mendra backups/d|backups/disk"
  "mendra ~/backups/d|~/backups/disk"
  "mendra my|my disk"
  "mendra back|backup.tar,backups"
  "mendra orph|"
  "mendra disk ou|out.txt"
  "mendra disk out.txt |"
  "kerfa dim|dim.txt"
  "kerfa dim.txt o|orphan.002,other.001,out.txt"
  "kerfa dim.txt d 1000 /|/P"
  "mendra --te|--test"
  "mendra --|--help,--json,--keep-time,--list,--repair,--test,--version"
  "mendra --test di|dinner,disk"
  "mendra --json --list disk ou|out.txt"
  "mendra disk --keep-time ou|out.txt"
  "mendra -- --t|"
  "kerfa --na|--name="
  "kerfa --name dim|"
  "kerfa --name x dim.txt o|orphan.002,other.001,out.txt"
  "kerfa --name=x dim.txt d dos7|dos720"
)

status=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=${case#*|}
  got=$(HOME=$fixture bash -c '
    source "$1"; source "$2"
    line=$3
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    complete_with=$(complete -p "${COMP_WORDS[0]}")
    function=${complete_with#*-F }
    function=${function%% *}
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | paste -s -d, -
  ' completion "$loader" "$completion" "$line")
  if [ "$got" != "$expected" ]; then
    echo "'$line': expected [$expected], got [$got]"
    status=1
  fi
done
exit $status
