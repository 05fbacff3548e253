// The join of both joiners: one run over the units of a set (join_run.cpp)
// and the reader of one piece (piece_reader.cpp), which walks its chunks with
// the one chunk walk, checks them, appends the data to the output and compares
// it with the stored sum. The joiners differ only in the settings record
// join_ui: texts, the unit-number rule, and how a missing piece, a stored name,
// the output file, progress and Cancel are dealt with.
#pragma once

#include <cstdint>

#include "format/byte_io.h"

// How one joiner talks to its user while a set is joined.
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

    // While join_count is below this, every later unit must carry its own
    // index as unit number; from it on (and always when it is 0) a later
    // unit number of 0 passes, as writers that leave it 0 need.
    uint32_t strict_order_below;

    // The piece cannot be opened; non-zero aborts, 0 tries again.
    int (*disk_prompt)(const char *piece_name);
    // The output named before the run exists: 0 leaves the run at once with
    // nothing touched. Null: it is replaced without a question.
    int (*confirm_output)(void);
    // The first piece's NAME when no output name is known, with its directory
    // part cut off; null when it names no file (too long for a name, or
    // nothing behind its last separator). The hook owns
    // the string and settles outputname (0 fails the unit). Null: NAME chunks
    // are never used.
    int (*take_name)(char *name);
    // Opens the output at the first BODY chunk (0 fails the unit, reported).
    int (*open_output)(void);
    // Before each block of BODY data is read: n counts from 1, blocks is the
    // number of whole blocks in the chunk plus one. Non-zero cancels. May be null.
    int (*before_block)(uint32_t n, uint32_t blocks);
    // After each joined unit: count is the set's, 0 when it is open-ended.
    // Non-zero cancels. May be null.
    int (*after_unit)(uint32_t unit, uint32_t count);
    // A unit failed (reported): non-zero goes on with the next unit, so that
    // a test names every bad piece in one run; 0 ends the run without
    // another word. Null: the run ends with "Join aborted.".
    int (*after_failure)(uint32_t unit);

    // The path rule of the names this joiner hands the run: the characters
    // that end a directory part ("/" for host paths; "/\\:" for DOS paths),
    // and non-zero when names match without regard to case (DOS names, as
    // the DOS layer finds them).
    const char *path_separators;
    int names_fold_case;

    // What the run says of the pieces it rebuilt from the set's recovery
    // files, printf-style: lines that are no warning (a box collects them in
    // the window joiner).
    void (*note)(const char *format, ...);
    // Non-zero when the set base lies on a removable drive: there a missing
    // piece is asked for before it is rebuilt. Null: never.
    int (*pieces_removable)(const char *base);
};

// How a run ended.
enum join_status {
    JOIN_CLEAN = 0,      // joined to its end without a warning (or cancelled)
    JOIN_WARNED = 5,     // joined to its end, but a checksum or the size was off
    JOIN_FAILED = 20,    // a unit failed, or the output could not be finished
};

// The join's reports that a test of the set tells apart by their kind.
inline constexpr char TOO_SHORT_TEXT[] = "Unexpected End Of File - file is too short.\n";
inline constexpr char BAD_SUM_TEXT[] = "Unit %ld has incorrect check sum\n";
inline constexpr char FOREIGN_TEXT[] = "Unit %ld belongs to another set\n";
inline constexpr char ORDER_TEXT[] = "Units are out of order\n";
inline constexpr char NOT_PIECE_TEXT[] = "Not a kerfa file.\n";
inline constexpr char NO_PLACE_TEXT[] = "Warning: unit %ld does not say where it belongs\n";
inline constexpr char INPUT_ERROR_TEXT[] = "Input error: %s\n";
inline constexpr char SIZE_TEXT[] = "Warning: the joined file holds %llu bytes, the pieces announce %llu\n";
inline constexpr char SHORT_INFO_TEXT[] = "Bad INFO chunk - too short\n";
inline constexpr char BODY_FIRST_TEXT[] = "BODY chunk appears before INFO chunk\n";
inline constexpr char COMPRESSED_TEXT[] = "The file is compressed - I can't uncompress it.\n";

// The record of the running joiner; set by join_run.
extern const struct join_ui *join_ui;

// Run state of one join, named as both joiners name it.
// The set's base name: the pieces are base_name.001, base_name.002, ... (the
// C library has a function called basename, hence the underscore).
extern const char *base_name;
extern struct byte_sink *join_output; // the output; null until opened
extern char *outputname;      // its name; null until known
extern int first_chunk;       // non-zero while the first piece is read
extern int endoffile;         // the current piece carries an end marker
extern uint32_t join_count;   // units to join: 1 until the first INFO chunk says
extern uint32_t secs;         // the split file's time stamp, from the first INFO
extern uint32_t join_bits;    // its protection bits, from the first INFO
extern uint64_t total_size;   // its size, from the first INFO; 0 when not given
extern int open_ended;        // the first INFO gave a count of 0
extern uint64_t written;      // data bytes appended to the output
extern int warned;            // a warning that a clean join must not hide was given
extern int cancelled_run;     // a hook cancelled the run
// Set by the joiner before the run: a clean join (status 0 or 5) gives its
// output the stored time stamp, before the protection bits.
extern int keep_time;
// Set by the joiner before the run: the output is this open descriptor
// (standard output), not the file outputname names, and takes neither bits
// nor time stamp; -1 for a named output.
extern int output_descriptor;
extern int set_known;         // a piece's INFO has given the set's description
extern int place_lost;        // a unit failed and the run went on: the next
                              // piece's data position is taken as it says
extern int units_failed;      // units that failed in a run that went on after them
extern uint32_t current_unit; // the unit index being read

// Joins the set base (its pieces base.001, ...) into outputname, which the
// caller sets (or leaves null for a name from the first piece) and owns;
// needs the transfer buffer. Answers how the run ended.
int join_run(const struct join_ui *ui, const char *base);

// The name of the piece being read, or of the last one tried; empty
// outside a run.
const char *current_piece(void);

// Reads the piece of unit index unit, open on input under the name piece:
// 1 when it was joined (warnings may have been reported), 0 when the join
// must stop (reported). Does not close the piece.
int read_piece(int32_t unit, struct byte_source *input);

// Opens the output at the first BODY chunk of the run, while input is the
// piece being read: through the joiner's hook, unless the output is that very
// piece. 0 when the unit fails (reported).
int open_run_output(struct byte_source *input);

// Opens no file as the run's output, for a test of the set: every block
// of data only passes on_block (which digests it), in the order a join
// would write it.
void output_open_nowhere(void (*on_block)(void *context, const uint8_t *bytes, uint32_t count), void *context);

// Opens outputname for writing as the run's output, for a joiner's
// open_output hook; 0 on a failure (errno), which the hook reports. A
// regular file, or a name not yet taken, is written as a temporary file
// beside it (run_output.cpp), which takes the name only at the end.
int output_open(void);

// Non-zero while the output is the temporary file this run created: no
// piece can be that file.
int output_is_new(void);

// The run's output from its start to its end: output_prepare takes the
// sink's block (0 without memory); output_finish closes what was opened and,
// when complete, applies the protection bits and gives the temporary file
// its final name, else removes it; it frees the block. 0 when closing or
// renaming failed (reported).
int output_prepare(void);
int output_finish(int complete);
// Removes the temporary file of the running join at once, if there is one:
// for a program that ends without unwinding the run (its display lost).
// Safe in a signal handler.
void output_abandon(void);

// Non-zero when name, as an output written, is a piece of the set
// base_name: it is named as one of them, or it is the same file as one on
// disk.
int names_a_piece(const char *name);
// What both joiners say when they refuse such an output name ("%s" the name).
inline constexpr char PIECE_OUTPUT_TEXT[] = "Output file \"%s\" is a piece of the set; it is not overwritten.\n";
