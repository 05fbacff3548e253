// Writing a set's recovery files (base.r01, base.r02, ...) after its data
// pieces: the source is read again in stripes across all pieces, each
// stripe's parity computed by the erasure code on every core and written at
// its place, the pieces' digests taken as the data passes; the headers go in
// last, once the digests are known. The source's SHA-256 is taken in order
// by a thread of its own, best begun with the split so that it is ready when
// the parity is. Memory stays below 256 MiB whatever the set's size: the
// stripes share 128 MiB, the code's tables 64 MiB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

struct recovery_set;

// The SHA-256 of a whole file, read in order on a thread of its own.
struct source_digest;
// Starts it; null when no thread or memory could be had (the recovery files
// then take the digest themselves).
struct source_digest *start_source_digest(const char *name);
// Waits for it and frees it: 1 with the digest in out when the file held
// exactly total bytes; 0 after a failed read (errno) or when it held more or
// fewer.
int end_source_digest(struct source_digest *digest, uint64_t total, uint8_t *out);
// Stops it unfinished and frees it; nothing for null.
void drop_source_digest(struct source_digest *digest);

struct recovery_job {
    const char *source;       // the file that was split
    const struct stat *seen;  // its status when the split began
    const char *base;         // the pieces' base name
    const char *stored_name;  // the name the pieces store
    uint64_t total_size;
    uint32_t data_size;       // D
    uint32_t count;           // data pieces, 1 to RECOVERY_MAX_PIECES
    uint32_t time_stamp;
    uint32_t bits;
    uint32_t recovery_count;  // N, 1 to RECOVERY_MAX_FILES
    struct source_digest *digest; // the source's, begun before the split; null: begun here
    void (*report)(const char *format, ...);
};

// Writes the job's recovery files, and ends or drops its digest. 1 when all
// are written; 0 after a failure, reported, with every recovery file of the
// run removed again.
int write_recovery_files(const struct recovery_job *job);

// Writes the frame of recovery file index of set around its parity, already
// at its place in fd: the header (the description, name and digests) before
// it and the RCHK check after it; parity_check is the parity's SHA-256.
// 0 on a failure (errno).
int write_recovery_frame(int fd, const struct recovery_set *set, uint32_t index, const char *name,
                         uint32_t name_length, const uint8_t *digests, const uint8_t *parity_check);
// Writes count bytes at offset of fd, whatever it takes; 0 on a failure (errno).
int write_at(int fd, const uint8_t *bytes, size_t count, uint64_t offset);

// The message for a set too large for recovery files, with its piece count.
#define RECOVERY_TOO_MANY_TEXT "Recovery files cover at most 32768 pieces; this split makes %lu.\n"
