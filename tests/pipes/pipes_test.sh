#!/usr/bin/env bash
# Pipes in and out: kerfa splitting standard input into an open-ended set
# (piece count 0, the end marker in the last piece), mendra joining into
# standard output, a tar stream through both, an empty pipe, a pipe that
# ends exactly at a piece's end, the stored name with and without --name,
# the time of the split as the time stamp, a full disk and a closed pipe on
# mendra's standard output, /P answered on a terminal and refused without
# one, and ./- for a file named -.
#
#   pipes_test.sh KERFA MENDRA
set -uo pipefail
kerfa=$1 mendra=$2

dir=$(mktemp -d "${TMPDIR:-/tmp}/kerfa-pipes.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0

check() {
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
  else
    echo "FAIL $name"
    failures=$((failures + 1))
  fi
}

# The fields of a piece as a reader of the seven INFO fields walks it: the
# count, the unit, the time stamp, the end marker's value (or none), the
# stored name, and "end" when the walk stopped exactly at the end of the file.
walk() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
assert data[0:4] == b'FORM' and data[8:12] == b'KRFA'
remaining = struct.unpack('>i', data[4:8])[0] - 4
at, marker, name, info = 12, 'none', '', None
while remaining > 0:
    cid, length = struct.unpack('>4sI', data[at:at + 8])
    body = data[at + 8:at + 8 + length]
    if cid == b'INFO':
        info = struct.unpack('>7I', body[:28])
    elif cid == b'EOF ':
        marker = str(struct.unpack('>I', body)[0])
    elif cid == b'NAME':
        name = body.decode()
    at += 8 + length + (length & 1)
    remaining -= length + 8
print(info[1], info[3], info[4], marker, name or '-', 'end' if at == len(data) else 'not-end')
PY
}

head -c 300000 /dev/urandom >src
mkdir tree && cp src tree/a && echo small >tree/b

# tar c | kerfa - | mendra - | tar x
tar_round_trip() {
  tar c tree | "$kerfa" - T 100000 >/dev/null || return 1
  mkdir -p back && "$mendra" T - 2>/dev/null | tar x -C back || return 1
  diff -r tree back/tree
}
check "tar through kerfa - and mendra -" tar_round_trip

# An open-ended set: count 0 everywhere, the marker only in the last piece,
# counted in its FORM length, and the time of the split as the time stamp.
open_ended() {
  local before after
  before=$(date +%s)
  "$kerfa" - O 100000 <src >/dev/null || return 1
  after=$(date +%s)
  local last count unit stamp marker stored end
  read -r count unit stamp marker stored end <<<"$(walk O.001)"
  [ "$count $unit $marker $stored $end" = "0 0 none - end" ] || return 1
  [ "$stamp" -ge "$before" ] && [ "$stamp" -le "$after" ] || return 1
  last=$(ls O.* | wc -l)
  [ "$(walk "$(printf 'O.%03d' "$last")" | cut -d' ' -f1,2,4,6)" = "0 $((last - 1)) 1 end" ]
}
check "open-ended set with the end marker" open_ended

empty_pipe() {
  [ "$(: | "$kerfa" - E 1100)" = "$(printf 'File size = 0\nNumber of chunks = 1')" ] || return 1
  [ "$(ls E.*)" = "E.001" ] && [ "$(stat -c %s E.001)" = 108 ] || return 1
  [ "$(walk E.001 | cut -d' ' -f1,2,4,6)" = "0 0 1 end" ] || return 1
  [ "$("$mendra" E - | wc -c)" = 0 ] || return 1
  "$mendra" E eout </dev/null >/dev/null && [ -f eout ] && [ ! -s eout ]
}
check "an empty pipe: one piece without data" empty_pipe

# Where a pipe ends in the last piece, at pieces of 1100 bytes (1004 of
# data): every piece stays within 1100 bytes, the end marker included, so a
# pipe that ends within the marker's 12 bytes of a piece's end, or at its
# end, leaves the marker to one more piece without data.
# rows: bytes, pieces, size of the last piece
boundary() {
  local bytes pieces last
  while read -r bytes pieces last; do
    rm -f X.*
    head -c "$bytes" src | "$kerfa" - X 1100 >/dev/null || return 1
    [ "$(ls X.* | wc -l)" = "$pieces" ] && [ "$(stat -c %s "$(printf 'X.%03d' "$pieces")")" = "$last" ] || return 1
    [ -z "$(find . -name 'X.*' -size +1100c)" ] || return 1
    [ "$(walk "$(printf 'X.%03d' "$pieces")" | cut -d' ' -f4,6)" = "1 end" ] || return 1
    "$mendra" X - | cmp -s - <(head -c "$bytes" src) || return 1
  done <<'ROWS'
3012 4 108
992 1 1100
993 2 108
1003 2 108
2008 3 108
ROWS
  # 108 bytes leave no room for data beside the end marker.
  [ "$(: | "$kerfa" - X 108)" = "Chunksize is too small" ]
}
check "a pipe ending near or at a piece's end" boundary

stored_names() {
  "$kerfa" --name data.bin - N 1100 <src >/dev/null || return 1
  [ "$(walk N.001 | cut -d' ' -f5)" = data.bin ] || return 1
  [ "$(printf 'y\n' | "$mendra" N)" = "About to create 'data.bin', okay? (y/n)" ] && cmp -s data.bin src || return 1
  # Without --name nothing is stored, and mendra asks for a name at once.
  [ "$(printf 'named\n' | "$mendra" O)" = "Please enter a new name: " ] && cmp -s named src
}
check "the stored name with and without --name" stored_names

full_disk() {
  local err
  err=$("$mendra" O - 2>&1 >/dev/full)
  [ $? = 20 ] && [[ $err == *"Output error: No space left on device"* ]] || return 1
  "$kerfa" - F 100000 <src >/dev/full 2>/dev/null
  [ $? = 20 ]
}
check "a full disk on standard output" full_disk

closed_pipe() {
  { "$mendra" O - 2>err.txt | head -c 10 >/dev/null; } ; local status=${PIPESTATUS[0]}
  [ "$status" = 20 ] && grep -q "Output error: Broken pipe" err.txt
}
check "a closed pipe on standard output" closed_pipe

no_terminal() {
  local out
  out=$(setsid "$kerfa" - R 1100 /P <src)
  [ $? = 20 ] && [ "$out" = "The /P prompts need a terminal, as standard input carries the data" ] && ! ls R.* 2>/dev/null
}
if command -v setsid >/dev/null; then
  check "/P refused without a terminal" no_terminal
fi

# With a terminal (script's pseudo-terminal) the prompts are answered there,
# the lines typed ahead as a user types them: go on twice, then abort.
terminal_answers() {
  local out
  out=$(printf '\n\na\n' | script -qec "'$kerfa' - A 1100 /P <src" /dev/null)
  [[ $out == *"Please insert disk to write 'A.003' on."*"User-abort."* ]] && [ "$(ls A.*)" = "$(printf 'A.001\nA.002')" ]
}
if command -v script >/dev/null; then
  check "/P answered on the terminal" terminal_answers
fi

dash_file() {
  cp src ./-
  "$kerfa" ./- D 100000 >/dev/null || return 1
  rm ./-
  "$mendra" D ./- </dev/null >/dev/null && cmp -s ./- src
}
check "./- is a file named -" dash_file

[ "$failures" = 0 ]
