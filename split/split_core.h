// The split core shared by both splitters: sizing a split, the piece loop and
// the writers of a piece's header and CHKS chunk. The two programs differ only
// in the settings record split_ui (how they report, prompt for a disk, show
// progress and cancel); the pieces they write are byte for byte the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/stat.h>

// How one splitter talks to its user while the core runs.
struct split_ui {
    // Every report, printf-style; the texts end in "\n".
    void (*report)(const char *format, ...);
    // The report when the input has no status; may take the input name as "%s".
    const char *not_found_text;
    // Non-zero: print the total size and piece count before splitting.
    int announce_sizes;
    // Non-zero: report read and write failures with the system's error text
    // ("Input error: %s\n", "Output error: %s\n"), else by number as the
    // console splitter does ("Input length = %d\n", "Output error = %d\n").
    int error_text;
    // Before each piece when pause_each is set; non-zero aborts the split.
    int (*disk_prompt)(int32_t piece_number, const char *piece_name);
    // Before each block is read (n counts from 1, 32 bits wide so a piece of
    // more than 65535 blocks keeps counting); non-zero cancels the split.
    // Null when the program shows no progress.
    int (*before_block)(uint32_t n, uint32_t blocks);
    // After each piece is closed; non-zero cancels the split. May be null.
    int (*after_piece)(uint32_t unit, uint32_t count, uint32_t blocks);
    // Ends the program after a failure before the piece loop (status 20).
    // It may return (the window programs end once the work has unwound);
    // the core then returns 0 at once.
    void (*end_program)(int status);
};

// The record of the running program; set before the first split.
extern const struct split_ui *split_ui;

// Global state of one split, named as both splitters name it.
extern const char *filename;  // input name, also stored in every NAME chunk
// The name stored in every NAME chunk instead of filename; null for filename.
extern const char *stored_name;
// The data comes from standard input, whose size is not known: an
// open-ended set (piece count 0, an end marker in the last piece, the longer
// INFO for its 64-bit data positions), the time of the split as its time
// stamp, no protection bits.
extern int from_pipe;
extern char *destname;        // base name of the pieces
extern int32_t chunksize;     // D, data bytes per piece
// Prompt for a disk before each piece. (The C library has a function named
// pause, hence the longer name.)
extern int pause_each;
extern char *outname;         // name of the piece being written
extern struct stat split_st;  // the input's status, from FindFileSize

// The totals of a split: total size, D and the piece count (32 bits, as the
// pieces count), and whether the pieces carry the longer INFO.
struct split_totals {
    uint64_t total_size;
    uint32_t chunk_data;
    uint32_t count;
    int wide;
};
extern struct split_totals fh;

// The file size, or -1 (no status), -2 (a directory), -3 (not readable),
// -5 (not a regular file: a pipe, a device, a socket). Fills split_st.
int64_t FindFileSize(const char *name);

// Sizes the split of filename into destname pieces of chunksize data bytes,
// allocates, runs the piece loop and frees. 1 when the loop ran to its end (or
// was cancelled), 0 when it stopped on a failure. A failure before the loop is
// reported and ends the program with status 20.
int doit(void);

int do_the_kerfa(void);
// A piece being written: the sink attached to its file.
struct piece_file;
// Composes the 64 + L + pL header bytes in the transfer buffer and hands them
// to the piece, where they wait to go out with its first data; 1 on
// success, 0 on a failure (errno).
uint32_t write_header(struct piece_file *piece, uint64_t total_size, uint32_t count, uint32_t data_length,
                      uint64_t data_position, uint32_t unit, const char *name, uint32_t bits);
// Hands the zero pad byte when the data length is odd and the CHKS chunk to
// the piece; 1 on success, 0 on a failure (errno).
uint32_t write_tailer(struct piece_file *piece, uint32_t checksum, int odd);
