#!/bin/sh
# A set read from disk is read ahead, in both joiners and in mendra --test:
# the pieces after the one being read are asked for (POSIX_FADV_WILLNEED, seen
# with strace), the result is byte for byte what a set in memory gives, and a
# missing piece fails the run exactly as it does without the read-ahead. A
# set in memory is not read ahead at all. Status 77: this machine cannot
# show it (no strace, or a file system that keeps files in memory).
#
#   cold_set_test.sh KERFA MENDRA WMENDRA_DRIVER
set -u
kerfa=$(realpath "$1") mendra=$(realpath "$2") wmendra=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
command -v strace >/dev/null && strace -f -qq -o /dev/null true || exit 77

fail() {
    echo "FAIL $case: $*"
    failures=$((failures + 1))
}

# Every piece written to disk and out of memory.
cold() {
    sync
    for piece in "$work"/set/P.*; do
        dd if="$piece" iflag=nocache count=0 status=none
    done
}

# Runs a joiner in the set's folder under strace; keeps its status and the
# number of pieces it asked for ahead.
traced() {
    # The leak checker of a sanitized build cannot work under strace.
    (cd "$work/set" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" KERFA_HEADLESS=1 strace -f -qq -y -e trace=fadvise64 -o "$work/trace" "$@" \
        </dev/null >"$work/out" 2>"$work/err")
    status=$?
    asked=$(grep -c 'P\.[0-9]*>, .*POSIX_FADV_WILLNEED' "$work/trace")
}

mkdir "$work/set"
head -c 3000000 /dev/urandom >"$work/in.bin"
(cd "$work/set" && "$kerfa" ../in.bin P 65536 >/dev/null) || { echo "FAIL no set"; exit 1; }
cold
[ "$(fincore --bytes --noheadings --output RES "$work/set/P.001" | tr -d " ")" = 0 ] || exit 77

for run in mendra mendra_test wmendra; do
    for temperature in cold hot; do
        case=$run.$temperature
        [ $temperature = cold ] && cold
        rm -f "$work/set/OUT.BIN"
        case $run in
        mendra) traced "$mendra" P OUT.BIN ;;
        mendra_test) traced "$mendra" --test P ;;
        wmendra) traced "$wmendra" "$work/set" P.001 OUT.BIN ;;
        esac
        [ "$status" = 0 ] || fail "status $status: $(cat "$work/err")"
        [ $run = mendra_test ] || cmp -s "$work/in.bin" "$work/set/OUT.BIN" || fail "the joined file is not the input"
        if [ $temperature = cold ]; then
            # How many more the helper asks for depends on how fast it is
            # beside the reader; the second piece is asked for at the start.
            [ "$asked" -ge 1 ] || fail "no piece was asked for ahead"
        else
            [ "$asked" = 0 ] || fail "a set in memory was read ahead ($asked pieces)"
        fi
    done
done

# A missing piece: the same failure, cold or hot.
mv "$work/set/P.020" "$work/P.020"
for temperature in cold hot; do
    case=missing_piece.$temperature
    [ $temperature = cold ] && cold
    rm -f "$work/set/OUT.BIN"
    traced "$mendra" P OUT.BIN
    [ "$status" = 20 ] || fail "status $status"
    cp "$work/err" "$work/err.$temperature"
    [ -e "$work/set/OUT.BIN" ] && fail "an output was left"
done
cmp -s "$work/err.cold" "$work/err.hot" || fail "cold: $(cat "$work/err.cold") hot: $(cat "$work/err.hot")"

[ "$failures" = 0 ] || exit 1
echo "cold sets: all cases passed"
