// The test of a set, shared by both joiners: the one join run with a joiner's
// own texts and rules, but writing nothing anywhere. Its data goes into a
// SHA-256 instead of a file, every problem is recorded with the piece file
// it was found in, and the run goes on after a failed piece, so that one
// test names every bad piece of the set. What the joiner shows of it (lines,
// a summary, a JSON document, a box) is the joiner's.
#pragma once

#include <cstdint>

#include "format/sha256.h"

struct join_ui;

// One problem, as found.
struct test_problem {
    uint32_t unit;     // the unit index it was found in; NO_UNIT for the set as a whole
    char *piece;       // the piece file's name (heap); empty for the set as a whole
    const char *kind;  // one of the kinds below
    int failed;        // 1 when the piece failed by it, 0 for a warning
    char *text;        // the joiner's report, without its newline (heap)
};
inline constexpr uint32_t NO_UNIT = UINT32_MAX;

// The kinds of problem, as the JSON document and the tests name them.
inline constexpr char KIND_MISSING[] = "missing";
inline constexpr char KIND_CUT_SHORT[] = "cut_short";
inline constexpr char KIND_BAD_CHECKSUM[] = "bad_checksum";
inline constexpr char KIND_FOREIGN[] = "foreign";
inline constexpr char KIND_OUT_OF_ORDER[] = "out_of_order";
inline constexpr char KIND_SIZE[] = "size";
inline constexpr char KIND_NOT_A_PIECE[] = "not_a_piece";
inline constexpr char KIND_BAD_HEADER[] = "bad_header";
inline constexpr char KIND_READ_ERROR[] = "read_error";
inline constexpr char KIND_DAMAGED[] = "damaged";
inline constexpr char KIND_REBUILT[] = "rebuilt";
inline constexpr char KIND_NOT_REBUILDABLE[] = "not_rebuildable";
inline constexpr char KIND_SHA256[] = "sha256";
inline constexpr char KIND_OTHER[] = "other";

// What a test found out.
struct test_result {
    int status;             // 0 whole and clean, 5 whole with warnings or rebuilt from recovery
                            // files, 20 a piece missing or failed that they cannot rebuild
    int cancelled;          // the user stopped the test
    int set_known;          // a piece described the set
    int open_ended;         // it gives no piece count
    uint32_t expected;      // the pieces the set has; 0 when not known (open-ended, no end seen)
    uint32_t found;         // piece files that were there
    uint32_t tried;         // units looked for
    uint64_t total_size;    // the size the pieces announce
    uint64_t bytes;         // data bytes read, as a join would write them
    int recovery;           // the set's recovery files were used
    uint32_t rebuilt;       // pieces they rebuilt
    char sha256[SHA256_HEX_ROOM]; // their SHA-256 in hex; empty unless the set is whole
    struct test_problem *problems;
    uint32_t problem_count;
};

// Tests the set base with the joiner's settings (its texts, order rule, disk
// prompt, progress and Cancel; its output and naming hooks are not used).
// line, when not null, is told each problem as it is found. Needs the
// transfer buffer. Answers the status, also kept in result, which the
// caller frees with test_result_free.
int test_set(const struct join_ui *joiner, void (*line)(const struct test_problem *problem), const char *base,
             struct test_result *result);
void test_result_free(struct test_result *result);

// How far past a missing piece the test and the listing look for the next
// piece that is there, before they take the rest of the set as missing.
inline constexpr uint32_t PIECE_LOOK_AHEAD = 1000;
// The number of the first piece of the set base after number whose file is
// there, within PIECE_LOOK_AHEAD; 0 when there is none.
uint32_t next_piece_present(const char *base, uint32_t number);
