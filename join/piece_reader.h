// The piece reader of both joiners: it opens one piece of a set, walks its
// chunks with the one chunk walk, checks them, appends the data to the output
// and compares it with the stored sum. The joiners differ only in the settings
// record join_ui (texts, unit-number rules, how a missing piece, a stored name,
// the output file and progress are dealt with); the run loop is each joiner's.
#pragma once

#include <cstdint>
#include <cstdio>

// How one joiner talks to its user while a piece is read.
struct join_ui {
    // Every report, printf-style; the texts end in "\n".
    void (*report)(const char *format, ...);

    // The texts in which the joiners differ. A null text lets its case pass
    // without a word.
    const char *missing_text;    // the disk prompt was aborted; "%s" is the piece name
    const char *not_first_text;  // the first piece's unit number is not 0
    const char *bad_chks_text;   // the first CHKS chunk is not 4 bytes long (a failure)
    const char *bad_eof_text;    // an end marker not 4 bytes long (skipped)
    const char *unknown_text;    // any other chunk id: the id's four bytes and the length

    // Unit numbers: non-zero lets a later piece carry unit number 0 anywhere.
    int zero_unit_anywhere;
    // The unit numbers are examined only while count is below this; 0 always.
    uint32_t order_limit;

    // The piece cannot be opened; non-zero aborts, 0 tries again.
    int (*disk_prompt)(const char *piece_name);
    // The first piece's NAME when no output name is known, with its directory
    // part cut off; null when the chunk is too long to be a name. The hook owns
    // the string. Null: NAME chunks are never used.
    int (*take_name)(char *name);
    // A BODY chunk finds no output open: opens one (0 fails the unit, reported).
    int (*open_output)(void);
    // Before each block of BODY data is read: n counts from 1, blocks is the
    // number of whole blocks in the chunk plus one. Non-zero cancels: the
    // piece ends there and the unit counts as joined. May be null.
    int (*before_block)(uint32_t n, uint32_t blocks);
};

// The record of the running joiner; set before the first piece is read.
extern const struct join_ui *join_ui;

// Run state of one join, named as both joiners name it.
// The set's base name: the pieces are base_name.001, base_name.002, ... (the
// C library has a function called basename, hence the underscore).
extern const char *base_name;
extern char *filename;        // the current piece's name, room for base_name + PIECE_SUFFIX_ROOM
extern FILE *output;          // the output file; null until opened
extern char *outputname;      // its name; null until known
extern int first_chunk;       // non-zero while the first piece is read
extern int endoffile;         // the current piece carries an end marker
extern uint32_t count;        // units to join: 1 until the first INFO chunk says
extern uint32_t secs;         // the split file's time stamp, from the first INFO
extern uint32_t bits;         // its protection bits, from the first INFO
extern uint32_t total_size;   // its size, from the first INFO; never compared

// The longest NAME chunk taken as a name.
inline constexpr uint32_t NAME_LIMIT = 4096;

// Reads the piece of unit index unit. 1 when it was joined (warnings, a
// checksum mismatch among them, may have been reported), 0 when the join must
// stop (reported, unless the joiner's texts keep it silent). The piece is
// closed on return.
int read_piece(int32_t unit);

// Non-zero when name is the same file as a piece of the set on disk,
// base_name.001, base_name.002, ... as far as they exist (and when it cannot
// tell for want of memory).
int names_a_piece(const char *name);
// What both joiners say when they refuse such an output name ("%s" the name).
inline constexpr char PIECE_OUTPUT_TEXT[] = "Output file \"%s\" is a piece of the set; it is not overwritten.\n";
