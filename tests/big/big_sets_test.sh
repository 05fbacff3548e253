#!/usr/bin/env bash
# Sets of 4 GiB and more, end to end: sparse inputs of 4 GiB + 1 and 6 GiB,
# marked where a misplaced byte would show (the start, across the 4 GiB
# boundary, the end), split by kerfa and by a headless wkerfa into pieces of
# 1 GiB and of 100 MB, joined back by mendra and by a headless wmendra, the
# output compared by digest without ever landing on disk (a pipe, a FIFO).
# The last piece of every set is also read by a reader that knows only the
# seven INFO fields, as every joiner before the longer INFO did. The pieces
# of one set are removed before the next is written, so at most one set's
# bytes are on disk at a time.
#
#   big_sets_test.sh KERFA MENDRA WKERFA_DRIVER WMENDRA_DRIVER
set -euo pipefail
kerfa=$1 mendra=$2 wkerfa_driver=$3 wmendra_driver=$4

# The largest set, 6 GiB, goes to memory (/dev/shm) when that has room for
# it twice over, so the run waits on no disk; TMPDIR, when set, decides.
room() { # folder: the KiB free there and in memory, the smaller
  local free available
  free=$(df -Pk "$1" 2>/dev/null | awk 'NR == 2 { print $4 }')
  available=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  echo $((${free:-0} < ${available:-0} ? ${free:-0} : ${available:-0}))
}
place=${TMPDIR:-/tmp}
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(room /dev/shm)" -gt $((12 << 20)) ]; then
  place=/dev/shm
fi
dir=$(mktemp -d "$place/kerfa-big.XXXXXX")
trap 'rm -rf "$dir"' EXIT
cd "$dir"
unset KERFA_DRIVES

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A sparse input of $1 bytes with marks at its start, across 4 GiB and at its end.
make_input() {
  rm -f BIG.IMG
  truncate -s "$1" BIG.IMG
  printf 'HEAD' | dd of=BIG.IMG bs=1 seek=0 conv=notrunc status=none
  printf 'ACROSS' | dd of=BIG.IMG bs=1 seek=$((4294967296 - 3)) conv=notrunc status=none
  printf 'TAIL' | dd of=BIG.IMG bs=1 seek=$(($1 - 4)) conv=notrunc status=none
}

# Walks piece $1 by the rules of a reader of the seven INFO fields: the first
# 28 bytes of INFO, the rest skipped; pad bytes skipped and not counted. It
# must find the set's count $2 and unit number $3, a BODY whose sum is the
# CHKS value and whose bytes end the input, and end exactly at the end of
# the piece.
seven_field_reader() {
  python3 - "$1" "$2" "$3" <<'PY'
import os, struct, sys
path, count, unit = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
f = open(path, 'rb')
head = f.read(12)
assert head[0:4] == b'FORM' and head[8:12] == b'KRFA', 'not a piece'
remaining = struct.unpack('>i', head[4:8])[0] - 4
info = body = chks = None
while remaining > 0:
    cid, length = struct.unpack('>4sI', f.read(8))
    if cid == b'INFO':
        info = struct.unpack('>7I', f.read(28))
        f.seek(length - 28, 1)
    elif cid == b'BODY':
        body = f.read(length)
    elif cid == b'CHKS':
        chks = struct.unpack('>I', f.read(4))[0]
    else:
        f.seek(length, 1)
    if length & 1:
        f.seek(1, 1)
    remaining -= length + 8
assert info is not None and body is not None and chks is not None, 'a chunk is missing'
assert info[1] == count and info[3] == unit, 'count %d, unit %d' % (info[1], info[3])
assert info[0] == 0 and info[2] == 0, 'the 32-bit sizes hold %d and %d' % (info[0], info[2])
assert sum(body) % (1 << 32) == chks, 'checksum'
assert f.tell() == os.path.getsize(path), 'the walk did not end at the end of the piece'
data = open('BIG.IMG', 'rb')
data.seek(-len(body), 2)
assert data.read() == body, 'the data is not the end of the input'
PY
}

# cksum of its standard input, a pipe grown to the largest the system
# allows: a joiner then writes a few blocks for each wake of its reader, where
# a pipe of 64 KiB costs a switch for every half block and moves gigabytes
# at a third of the speed.
digest() {
  python3 -c 'import fcntl, os
size = int(open("/proc/sys/fs/pipe-max-size").read())
try:
    fcntl.fcntl(0, fcntl.F_SETPIPE_SZ, size)
except OSError:
    pass
os.execvp("cksum", ["cksum"])'
}

# Joins set P with both joiners and compares what they deliver with $1.
join_both() {
  local want=$1 got
  got=$("$mendra" P /dev/stdout | digest) || fail "mendra: status $?"
  [ "$got" = "$want" ] || fail "mendra delivered $got, not $want"
  rm -f OUT
  mkfifo OUT
  digest <OUT >out.sum &
  local reader=$!
  "$wmendra_driver" "$dir" P.001 OUT >/dev/null || fail "wmendra showed a message"
  wait "$reader"
  got=$(cat out.sum)
  [ "$got" = "$want" ] || fail "wmendra delivered $got, not $want"
  rm -f OUT out.sum
}

# size, piece size, splitter
while read -r size chunk splitter; do
  echo "== $size bytes in pieces of $chunk by $splitter"
  make_input "$size"
  want=$(cksum <BIG.IMG)
  case $splitter in
    kerfa) "$kerfa" BIG.IMG P "$chunk" >/dev/null || fail "kerfa: status $?" ;;
    wkerfa) "$wkerfa_driver" "$dir" BIG.IMG P "$chunk" >/dev/null || fail "wkerfa showed a message" ;;
  esac
  pieces=(P.[0-9]*)
  count=${#pieces[@]}
  for piece in "${pieces[@]}"; do
    [ "$(stat -c %s "$piece")" -le "$chunk" ] || fail "$piece is larger than $chunk bytes"
  done
  seven_field_reader "$(printf 'P.%03d' "$count")" "$count" $((count - 1)) || fail "the seven-field reader"
  join_both "$want"
  rm -f P.[0-9]*
done <<'ROWS'
4294967297 1073741824 kerfa
4294967297 100000000 wkerfa
6442450944 1073741824 wkerfa
6442450944 100000000 kerfa
ROWS
echo "all sets joined"
