// Reading a set ahead of its reader when it comes from disk: a helper thread
// opens the pieces after the one being read, asks for their data with
// POSIX_FADV_WILLNEED and closes them again, so the disk works on the next
// pieces while one is summed and written. It is advice only: it never
// prompts, never fails a run, never changes which file a piece name reads,
// never touches the output, and a missing piece just ends it.
#pragma once

#include <cstdint>

// Starts at the first piece, named first and open on first_fd: when the
// second piece's data is not all in memory, the set is read from disk and
// the pieces after the first (the same name with the following numbers) will
// be asked for. Nothing happens otherwise, or when a name, memory or the
// thread cannot be had.
void read_ahead_begin(const char *first, int first_fd);
// The reader is about to read piece number; last is the highest piece
// number of the set as far as it is known.
void read_ahead_reach(uint32_t number, uint32_t last);
// Stops the helper, if there is one, and waits for it.
void read_ahead_end(void);
