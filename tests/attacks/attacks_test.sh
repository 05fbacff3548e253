#!/bin/sh
# The attack table: files changed under the programs while they run, by a
# shim that acts at the program's first write of data (no timing involved),
# against both joiners and both splitters as processes. A joiner must write
# only the bytes it summed, or fail on an input fault; a splitter must notice
# an input that changed. No run may die of a signal.
#
#   attacks_test.sh KERFA MENDRA WKERFA_DRIVER WMENDRA_DRIVER SHIM
set -u
kerfa=$1 mendra=$2 wkerfa=$3 wmendra=$4 shim=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL $case: $*"
    failures=$((failures + 1))
}

# Runs a command in $work/run with the attack; keeps status and output. A
# sanitized build lets the shim come before its runtime.
attacked() {
    attack=$1
    shift
    (cd "$work/run" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" KERFA_ATTACK="$attack" LD_PRELOAD="$shim" KERFA_HEADLESS=1 "$@" </dev/null \
        >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" -lt 128 ] || fail "killed by signal $((status - 128))"
}

# A fresh directory with an input of size bytes of noise, named IN.BIN and
# dated in the past, so any write to it moves its modification time.
fresh_input() {
    rm -rf "$work/run" && mkdir "$work/run"
    head -c "$1" /dev/urandom >"$work/run/IN.BIN"
    touch -d '2001-01-01 00:00' "$work/run/IN.BIN"
    cp "$work/run/IN.BIN" "$work/original"
}

# A fresh set of one piece of about size bytes.
fresh_set() {
    fresh_input "$1"
    (cd "$work/run" && "$kerfa" IN.BIN P $(($1 + 200)) >/dev/null) || fail "no set"
    rm "$work/run/IN.BIN"
}

joined_is_the_original() {
    cmp -s "$work/original" "$work/run/$1" || fail "the joined file is not the input"
}

says() {
    grep -qF "$1" "$work/$2" || fail "no \"$1\" in $(cat "$work/$2")"
}

# The joiners: a byte of the piece toggled after it was summed, and the piece
# cut short behind the bytes already summed.
for joiner in mendra wmendra; do
    case=$joiner.flip_after_the_sum
    fresh_set 1000000
    if [ $joiner = mendra ]; then
        attacked flip:P.001:5000 "$mendra" P OUT.BIN
        [ "$status" = 0 ] || fail "status $status"
    else
        attacked flip:P.001:5000 "$wmendra" "$work/run" P.001 OUT.BIN
        [ "$status" = 0 ] || fail "status $status: $(cat "$work/err")"
    fi
    joined_is_the_original OUT.BIN

    case=$joiner.cut_between_sum_and_write
    fresh_set 1000000
    if [ $joiner = mendra ]; then
        attacked cut:P.001:300000 "$mendra" P OUT.BIN
        [ "$status" = 20 ] || fail "status $status"
        says "Unexpected End Of File - file is too short." out
    else
        attacked cut:P.001:300000 "$wmendra" "$work/run" P.001 OUT.BIN
        [ "$status" = 1 ] || fail "status $status"
        says "Unexpected End Of File - file is too short." err
    fi
done

# The splitters: the input cut inside its last page, a byte rewritten in
# place, and the input emptied and written again, all while it is read.
for splitter in kerfa wkerfa; do
    for attack in cut:IN.BIN:9000 flip:IN.BIN:10 regrow:IN.BIN; do
        case=$splitter.${attack%%:*}
        fresh_input 10000
        if [ $splitter = kerfa ]; then
            attacked "$attack" "$kerfa" IN.BIN P 4000
            [ "$status" = 20 ] || fail "status $status"
            says "Input file changed during the split" out
        else
            attacked "$attack" "$wkerfa" "$work/run" IN.BIN P 4000
            [ "$status" = 1 ] || fail "status $status"
            says "Input file changed during the split" err
        fi
    done
done

[ "$failures" = 0 ] && echo "all attacks met"
[ "$failures" = 0 ]
