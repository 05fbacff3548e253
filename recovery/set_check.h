// What a set's recovery files say and which of its data pieces still hold
// what the splitter wrote: the recovery files found beside the pieces and
// those of them that are whole and of one set, the bytes the splitter wrote
// for each piece (composed through the piece format from the set's
// description), and the check of piece files against them, on every core.
// A rebuild, a repair and a test of the set begin here.
#pragma once

#include <cstdint>
#include <vector>

#include "format/recovery.h"

// One usable recovery file.
struct recovery_row {
    uint32_t index;                      // its recovery stream; the file is base.r(index + 1)
    uint64_t parity_offset;              // where its parity starts
    uint8_t parity_check[SHA256_LENGTH]; // the SHA-256 its parity must have
};

// What a recovery file found beside a set is.
enum recovery_file_state {
    RECOVERY_FILE_MISSING = 0,
    RECOVERY_FILE_FITS = 1,     // whole (as far as read) and of the set
    RECOVERY_FILE_DAMAGED = 2,  // damaged, or of another set
    RECOVERY_FILE_FOREIGN = 3,  // no recovery file at all
};

// The recovery files of a set.
struct recovery_found {
    struct recovery_file set; // the first usable one: the set, the stored name, the digests
    uint32_t present;         // recovery files there, usable or not
    uint32_t expected;        // the recovery files the set has (0 while none is usable)
    std::vector<struct recovery_row> rows; // the usable ones, by index
    std::vector<uint32_t> unusable;        // numbers (index + 1) of those missing or damaged
    // Every number looked at (its index + 1) and what its file is: up to the
    // count the set gives, or while none is usable up to the last file there.
    std::vector<uint8_t> files;
};

// Looks for base.r01, base.r02, ... and reads each one's description,
// name and digests, checked against its RCHK (the parity is checked where
// it is used). 1 with found filled (rows empty when none is usable); 0 on a
// failed read or without memory (errno).
int find_recovery_files(const char *base, struct recovery_found *found);
void recovery_found_free(struct recovery_found *found);

// The data bytes of unit, and the bytes of its piece file's header as the
// splitter wrote them into out (room for header_length(L, 1) bytes); answers
// the header's length.
uint32_t unit_length(const struct recovery_set *set, uint32_t unit);
uint32_t unit_header(const struct recovery_file *set, uint32_t unit, uint8_t *out);

// A piece file against what the splitter wrote.
enum piece_state {
    PIECE_UNCHECKED = 0,
    PIECE_GOOD = 1,      // byte for byte what the splitter wrote
    PIECE_MISSING = 2,   // no such file
    PIECE_DAMAGED = 3,   // its header is the set's, its data, tailer or length are not
    PIECE_FOREIGN = 4,   // its header is not this piece's of the set (or it cannot be read)
};

// Checks the piece files of base for the units listed (states[unit] gets
// each one's state), reading them on every core.
void check_pieces(const struct recovery_file *set, const char *base, const std::vector<uint32_t> &units,
                  std::vector<uint8_t> &states);
