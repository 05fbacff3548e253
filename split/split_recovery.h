// The recovery files of a split, beside the split core: the count asked
// for, the checks before any piece is written, and writing the files from
// the split's own state once its pieces are complete. Both splitters call
// these; the pieces themselves are the same with or without them.
#pragma once

#include <cstdint>

// N, the recovery files asked for; 0 for none.
extern uint32_t recovery_count;

// Reads N from text: 0 to 32768, digits only. 0 when it is no such count.
int read_recovery_count(const char *text, uint32_t *count);
// The message for a count it refused, with the text.
#define RECOVERY_COUNT_TEXT "The number of recovery files \"%s\" is not a number from 0 to 32768.\n"

// With recovery files asked for, before the split: 0, reported through the
// split's report, when they cannot be made for this input (a pipe, or a set
// of more pieces than they cover).
int recovery_possible(void);

// With recovery files asked for, begins the input's SHA-256 on a thread of
// its own as the split begins, so that the recovery files need not wait for
// it after the pieces.
void start_split_recovery(void);

// After a complete split: writes recovery_count recovery files of the set
// (none when recovery_count is 0 or the set is empty); 1 on success, 0 after
// a failure, reported, with no recovery file left behind.
int write_split_recovery(void);

// Stops what start_split_recovery began when write_split_recovery did not
// take it (a split that failed or was cancelled); nothing otherwise.
void drop_split_recovery(void);
