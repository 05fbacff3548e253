#!/bin/sh
# The attack table: files changed under the programs while they run, by a
# shim that acts at the program's first write of data (no timing involved),
# against both joiners and both splitters as processes. A joiner must write
# only the bytes it summed, or fail on an input fault; a splitter must notice
# an input that changed; both must refuse a set that is not one. No run may
# die of a signal.
#
#   attacks_test.sh KERFA MENDRA WKERFA_DRIVER WMENDRA_DRIVER SHIM
set -u
kerfa=$1 mendra=$2 wkerfa=$3 wmendra=$4 shim=$(realpath "$5")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expected_signal=

fail() {
    echo "FAIL $case: $*"
    failures=$((failures + 1))
}

# Runs a command in $work/run with the attack (at the first write after a
# read of $after_read, when set); keeps status and output. A sanitized build
# lets the shim come before its runtime.
attacked() {
    attack=$1
    shift
    [ "$attack" != none ] || attack=
    (cd "$work/run" && ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" KERFA_ATTACK="$attack" KERFA_ATTACK_AFTER_READ="${after_read:-}" LD_PRELOAD="$shim" KERFA_HEADLESS=1 "$@" </dev/null \
        >"$work/out" 2>"$work/err")
    status=$?
    [ "$status" -lt 128 ] || [ "$((status - 128))" = "${expected_signal:-}" ] ||
        fail "killed by signal $((status - 128))"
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

# Runs joiner ($1: mendra or wmendra) over the set P in $work/run into
# OUT.BIN, under the attack $4 (none when not given); the status mendra
# ends with is expected ($2), and the text ($3), which wmendra shows in a box
# (its driver then ends with 1, or 0 when nothing was shown).
join_expecting() {
    if [ "$1" = mendra ]; then
        attacked "${4:-none}" "$mendra" P OUT.BIN
        [ "$status" = "$2" ] || fail "status $status"
        [ -z "$3" ] || says "$3" out
    else
        attacked "${4:-none}" "$wmendra" "$work/run" P.001 OUT.BIN
        expected=1
        [ -n "$3" ] || expected=0
        [ "$status" = "$expected" ] || fail "status $status"
        [ -z "$3" ] || says "$3" err
    fi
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
    join_expecting $joiner 20 "Unexpected End Of File - file is too short." cut:P.001:300000
done

# Writes the 32-bit big-endian number $3 at offset $2 of file $1.
put_long() {
    printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $(($3 >> 24 & 255)) $(($3 >> 16 & 255)) $(($3 >> 8 & 255)) \
        $(($3 & 255)))" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# A set P of pieces of at most $2 bytes cut from $1 bytes of noise.
fresh_pieces() {
    fresh_input "$1"
    (cd "$work/run" && "$kerfa" IN.BIN P "$2" >/dev/null) || fail "no set"
    rm "$work/run/IN.BIN"
}

# The same on a later piece, whose data is read straight into the output's
# block: toggled once the whole piece was read, and cut short once the part
# of it that filled the block was read.
for joiner in mendra wmendra; do
    after_read=P.002
    case=$joiner.later_flip_after_the_read
    fresh_input 200000
    (cd "$work/run" && "$kerfa" IN.BIN P 30000 >/dev/null) || fail "no set"
    if [ $joiner = mendra ]; then
        attacked flip:P.002:5000 "$mendra" P OUT.BIN
    else
        attacked flip:P.002:5000 "$wmendra" "$work/run" P.001 OUT.BIN
    fi
    [ "$status" = 0 ] || fail "status $status: $(cat "$work/out" "$work/err")"
    joined_is_the_original OUT.BIN
    (cd "$work/run" && "$kerfa" IN.BIN Q 30000 >/dev/null && ! cmp -s P.002 Q.002) || fail "the piece was not changed"

    case=$joiner.later_cut_after_the_read
    fresh_input 300000
    (cd "$work/run" && "$kerfa" IN.BIN P 70000 >/dev/null) || fail "no set"
    join_expecting $joiner 20 "Unexpected End Of File - file is too short." cut:P.002:30000
    [ ! -e "$work/run/OUT.BIN" ] || fail "an output was left"
    [ "$(wc -c <"$work/run/P.002")" = 30000 ] || fail "the piece was not cut"
    after_read=
done

# The set checks: a first piece that brings no set, a later piece out of
# place or of another set, and a copy of the first piece in a later slot.
for joiner in mendra wmendra; do
    for length in 0 4 2147483652; do
        case=$joiner.first_form_length_$length
        fresh_pieces 10000 4000
        put_long "$work/run/P.001" 4 $length
        join_expecting $joiner 20 "Not a kerfa file."
        [ ! -s "$work/run/OUT.BIN" ] || fail "an output was written"
    done

    case=$joiner.later_piece_out_of_place
    fresh_pieces 10000 4000
    put_long "$work/run/P.002" 28 100
    join_expecting $joiner 20 "Units are out of order"

    case=$joiner.foreign_piece_of_equal_size_and_time
    fresh_input 10000
    head -c 10000 /dev/urandom >"$work/run/XY.BIN"
    touch -r "$work/run/IN.BIN" "$work/run/XY.BIN"
    (cd "$work/run" && "$kerfa" IN.BIN P 4000 >/dev/null && "$kerfa" XY.BIN Q 4000 >/dev/null) || fail "no sets"
    cp "$work/run/Q.002" "$work/run/P.002"
    join_expecting $joiner 20 "Unit 2 belongs to another set"

    # The window joiner takes a later unit number 0 only from 1000 pieces on.
    case=$joiner.copy_of_the_first_piece
    fresh_pieces 10000 4000
    cp "$work/run/P.001" "$work/run/P.002"
    if [ $joiner = mendra ]; then
        join_expecting $joiner 5 "Warning: unit 2 does not say where it belongs"
    else
        join_expecting $joiner 20 "Units are out of order"
    fi

    case=$joiner.copy_of_the_first_piece_of_1500
    fresh_pieces 1377000 1000
    [ -f "$work/run/P.1500" ] && [ ! -f "$work/run/P.1501" ] || fail "not 1500 pieces"
    cp "$work/run/P.001" "$work/run/P.002"
    join_expecting $joiner 5 "Warning: unit 2 does not say where it belongs"
done

# A join stopped by SIGTERM while it writes leaves no file under the final
# name, an old file of that name as it was (mendra replaces it without a
# question; wmendra's driver would decline the question), and no temporary
# file.
for joiner in mendra wmendra; do
    case=$joiner.stopped_by_sigterm
    fresh_set 1000000
    expected_signal=15
    if [ $joiner = mendra ]; then
        echo old >"$work/run/OUT.BIN"
        attacked term "$mendra" P OUT.BIN
        [ "$(cat "$work/run/OUT.BIN")" = old ] || fail "the old file changed"
    else
        # The driver's threads may take the signal while the join goes on
        # to its end: then the output is whole, else there is none.
        attacked term "$wmendra" "$work/run" P.001 OUT.BIN
        [ ! -e "$work/run/OUT.BIN" ] || joined_is_the_original OUT.BIN
    fi
    expected_signal=
    [ "$status" = 143 ] || fail "status $status, not the end by SIGTERM"
    left=$(ls -A "$work/run" | grep -v -e '^P\.001$' -e '^OUT\.BIN$')
    [ -z "$left" ] || fail "left behind: $left"
done

# Two joins into one name, both waiting at the disk prompt with their
# output half written: each ends clean, and the file is one set, whole.
case=mendra.two_joins_into_one_name
rm -rf "$work/run" && mkdir "$work/run"
for set in A B; do
    head -c 300000 /dev/urandom >"$work/run/$set.BIN"
    (cd "$work/run" && "$kerfa" $set.BIN $set 200000 >/dev/null) || fail "no set"
    mv "$work/run/$set.002" "$work/$set.002"
    mkfifo "$work/answer$set"
done
(cd "$work/run" && exec "$mendra" A OUT.BIN <"$work/answerA" >"$work/outA") &
pidA=$!
(cd "$work/run" && exec "$mendra" B OUT.BIN <"$work/answerB" >"$work/outB") &
pidB=$!
exec 3>"$work/answerA" 4>"$work/answerB"
# Each waits at the prompt for its second piece.
until grep -q "abort" "$work/outA" 2>/dev/null && grep -q "abort" "$work/outB" 2>/dev/null; do
    kill -0 $pidA 2>/dev/null && kill -0 $pidB 2>/dev/null || break
    sleep 0.05
done
mv "$work/A.002" "$work/B.002" "$work/run/"
echo >&3
echo >&4
exec 3>&- 4>&-
wait $pidA
statusA=$?
wait $pidB
statusB=$?
[ "$statusA" = 0 ] && [ "$statusB" = 0 ] || fail "statuses $statusA and $statusB"
cmp -s "$work/run/OUT.BIN" "$work/run/A.BIN" || cmp -s "$work/run/OUT.BIN" "$work/run/B.BIN" ||
    fail "the output is neither set whole"
left=$(ls -A "$work/run" | grep '^\.mendra-')
[ -z "$left" ] || fail "left behind: $left"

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
