// The one way the programs move file data: a source that reads a file or a
// pipe into memory the caller owns, a sink that writes memory out to a file,
// a pipe or nowhere, and the one copy loop that moves a stretch of data from
// a reader into a sink while summing it. Data reaches a sink only from memory
// the process owns and has summed, so a file that changes underneath can make
// a run fail but never make it lie; nothing is mapped. Every tuning constant
// of the data path is here.
//
// Source: source_open (a name) or source_attach (an open descriptor: standard
// input), then source_read by offset; a pipe is read in turn, whatever the
// offset says, so its reader asks strictly forward. source_close.
//
// Sink: sink_init once (its gathering block), then for each output
// sink_attach (a descriptor, -1 for no output at all), sink_write for small
// things (copied into the block), sink_space and sink_commit to fill the block
// in place (a reader reads straight into it), sink_detach at the end (the
// rest goes out, the descriptor is closed when the sink owns it); sink_free.
// The hook on_block sees every byte committed or written, in order, before it
// leaves: a sink with no output and a hook sums or hashes without writing.
#pragma once

#include <cstdint>
#include <sys/uio.h>

#ifndef KERFA_SMALL_BLOCKS
// The most one read or one write of data moves: wide enough that a system
// call costs little beside the copy it makes, small enough that the bytes
// just summed are still in the processor's cache when they are written.
inline constexpr uint32_t IO_BLOCK = 128 * 1024;
// From this size a sink_write goes out at once, with whatever is gathered,
// in one system call and without a copy; a walk reads a stretch this large
// straight into its reader's memory.
inline constexpr uint32_t SINK_DIRECT = 32 * 1024;
// What a read of a piece's data straight into the reader's memory takes
// after it into the walk's own block, in the same system call: the CHKS
// chunk and an end marker behind the data.
inline constexpr uint32_t WALK_TAIL = 512;
#else
// The fuzz target's sizes: inputs of a few KiB then take every path that
// pieces of many blocks take in the programs.
inline constexpr uint32_t IO_BLOCK = 512;
inline constexpr uint32_t SINK_DIRECT = 128;
inline constexpr uint32_t WALK_TAIL = 32;
#endif
// A sink's gathering block: the data of small pieces and every header and
// CHKS chunk are gathered into writes of this size.
inline constexpr uint32_t SINK_ROOM = IO_BLOCK;
// The chunk walk's read-ahead: the whole of a small piece in one read; a
// reader asking for more than it holds is read straight into its memory.
inline constexpr uint32_t WALK_ROOM = IO_BLOCK;


// How far a set read from disk is asked for ahead of its reader
// (read_ahead.h): enough pieces to keep the disk busy while one is summed
// and written, little enough that the pages wait in memory only briefly;
// of a larger piece its first this many bytes.
inline constexpr uint64_t READ_AHEAD_BYTES = 32 * 1024 * 1024;

struct byte_source {
    int fd;
    int own;            // the source closes fd
    int sequential;     // read in turn: the file cannot be read by position (a pipe)
    uint64_t fault_at;  // the test seam's failing offset; UINT64_MAX for none
};

// Opens name for reading; 0 on failure (errno).
int source_open(struct byte_source *source, const char *name);
// Reads from fd, already open, which the caller keeps.
void source_attach(struct byte_source *source, int fd);
// Reads up to count bytes from offset into bytes, one system call (retried
// when interrupted): the bytes read, 0 at the end, -1 on a failure (errno).
int64_t source_read(struct byte_source *source, uint8_t *bytes, uint64_t offset, uint32_t count);
// Reads until count bytes are had, the end is met or a read fails; the bytes
// read. Fewer than count: *failed says whether a read failed (errno) or the
// end came.
uint32_t source_read_full(struct byte_source *source, uint8_t *bytes, uint64_t offset, uint32_t count, int *failed);
// Reads up to count bytes from offset into the parts, in their order, in one
// system call: the bytes read, 0 at the end, -1 on a failure (errno). A pipe
// fails with ESPIPE and reads nothing (the source is then read in turn); so
// does a stretch the test seam's failing offset lies in.
int64_t source_read_parts(struct byte_source *source, const struct iovec *parts, int count, uint64_t offset);
// 0 when the close failed (errno); a source it does not own is left open.
int source_close(struct byte_source *source);

struct byte_sink {
    int fd;             // -1: no output, the bytes only pass the hook
    int own;            // sink_detach closes fd
    uint8_t *block;     // the gathering block, SINK_ROOM bytes
    uint32_t held;      // bytes of block waiting to go out
    uint64_t written;   // bytes that have left since sink_attach
    void (*on_block)(void *context, const uint8_t *bytes, uint32_t count);
    void *context;
};

// Writes all of the parts, in their order, to fd: at offset, or where the
// file stands when offset is negative (a pipe, a terminal). The parts are
// used up. 0 on a failure (errno; a write that takes nothing is ENOSPC).
int write_parts(int fd, struct iovec *parts, int count, int64_t offset);

// Takes the gathering block; 0 without memory. No hook, no output.
int sink_init(struct byte_sink *sink);
void sink_free(struct byte_sink *sink);
// Starts an output on fd (-1 for none); own: sink_detach closes it.
void sink_attach(struct byte_sink *sink, int fd, int own);
// Appends count bytes; 0 when a write failed (errno; a write that takes
// nothing is ENOSPC).
int sink_write(struct byte_sink *sink, const void *bytes, uint32_t count);
// The free room at the end of the gathering block (at least 1 byte, the
// block sent out first when it is full; null when that write failed), its
// size in *room. Good until the next call on the sink.
uint8_t *sink_space(struct byte_sink *sink, uint32_t *room);
// Takes count bytes that the caller put into the last sink_space.
int sink_commit(struct byte_sink *sink, uint32_t count);
// Sends out what is gathered; 0 when a write failed (errno).
int sink_flush(struct byte_sink *sink);
// sink_flush, the gathered bytes followed by zeros up to the next multiple
// of unit bytes of the output where they fit the block, zeros the caller
// cuts off again: the last page of a file written over in place then goes
// out whole, and the system need not read the old one first. The zeros
// pass no hook and count in written.
int sink_flush_whole(struct byte_sink *sink, uint32_t unit);
// Flushes and ends the output, closing fd when the sink owns it; 0 when the
// flush or the close failed (errno). The first failure is the one answered.
int sink_detach(struct byte_sink *sink);

// How the copy loop reads: up to count bytes into bytes, the bytes had;
// fewer than asked ends the stretch, the reader knows why.
typedef uint32_t (*copy_reader)(void *context, uint8_t *bytes, uint32_t count);

struct copy_run {
    copy_reader read;
    void *context;
    // Called for every block of block bytes (the last one shorter) before
    // it is summed: n counts from 1 of blocks. Non-zero cancels. May be null.
    int (*before_block)(uint32_t n, uint32_t blocks);
    uint32_t block;
    uint32_t blocks;
    uint32_t *sum;      // the running sum of the bytes
    // Non-zero when the reader's end is the end of the data (a pipe that a
    // split reads to its end): a short last block goes on too. Otherwise a
    // reader that falls short has lost data, and only whole blocks go on.
    int to_the_end;
};

enum copy_result {
    COPY_DONE = 1,       // all of the stretch was moved
    COPY_CANCELLED = 2,  // a before_block hook cancelled; the blocks before it were moved
    COPY_SHORT = 3,      // the reader fell short; the whole blocks read before were moved
    COPY_SINK_FAILED = 4 // a write failed (errno)
};

// Moves length bytes from the reader into the sink, read straight into the
// sink's block, each summed before it is committed.
int copy_summed(struct byte_sink *sink, uint64_t length, struct copy_run *run);

// Where the reads of a source opened now must fail (as a read error, EIO):
// UINT64_MAX, never, in the shipped programs (format/seams.cpp); the test
// builds link a seam that says (testing/read_seam.h).
uint64_t read_fault_offset(void);
