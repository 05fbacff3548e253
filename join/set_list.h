// The listing of a set from its piece headers alone: for each piece file
// found, its unit number, data bytes, data position and whether its header
// fits the set; for the set, what its first readable piece describes and
// which pieces are missing. No piece's data is read, so a listing of a slow
// medium, or of a set of many pieces, is quick.
#pragma once

#include <cstdint>

// One piece file that was there.
struct listed_piece {
    uint32_t number;         // the number in its name: the unit index + 1
    char *file;              // its name (heap)
    int header_read;         // its header could be read; the fields below hold it
    uint32_t unit_number;    // the INFO fields
    uint64_t data_position;
    uint64_t data_bytes;     // its BODY length
    int end_marker;          // it carries an end marker that ends the set
    const char *problem;     // why its header does not fit the set; null when it does
};

// Why a header does not fit: the words the listing prints.
inline constexpr char LIST_NOT_A_PIECE[] = "not a piece";
inline constexpr char LIST_UNREADABLE[] = "header unreadable";
inline constexpr char LIST_UNIT_NUMBER[] = "wrong unit number";
inline constexpr char LIST_FOREIGN[] = "foreign";
inline constexpr char LIST_OUT_OF_ORDER[] = "out of order";
inline constexpr char LIST_CUT_SHORT[] = "cut short";

// A run of missing pieces, first .. last by number.
struct missing_run {
    uint32_t first;
    uint32_t last;
};

struct set_listing {
    int set_known;           // a piece described the set; the set fields below hold it
    uint8_t *stored_name;    // the NAME bytes (heap, not terminated), as stored
    uint32_t stored_name_length;
    uint64_t total_size;
    uint32_t piece_count;    // 0: open-ended
    uint32_t secs;
    uint32_t bits;
    int end_found;           // a piece's end marker ended the set (before its count, if it has one)
    struct listed_piece *pieces;
    uint32_t piece_total;    // pieces found
    struct missing_run *missing;
    uint32_t missing_runs;
    uint64_t missing_total;  // pieces missing
    int out_of_memory;
};

// Lists the set base. 1 when the listing was made (its pieces may still be
// missing or unfit), 0 when memory ran out (listing->out_of_memory).
int list_set(const char *base, struct set_listing *listing);
void set_listing_free(struct set_listing *listing);
