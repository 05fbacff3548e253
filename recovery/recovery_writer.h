// Writing a set's recovery files (base.r01, base.r02, ...) after its data
// pieces: the source is read again in stripes across all pieces, each
// stripe's parity computed by the erasure code on every core and written at
// its place, the pieces' digests and the source's SHA-256 taken as the data
// passes; the headers go in last, once the digests are known. Memory stays
// within about 200 MiB whatever the set's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

struct recovery_set;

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
    void (*report)(const char *format, ...);
};

// Writes the job's recovery files. 1 when all are written; 0 after a
// failure, reported, with every recovery file of the run removed again.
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
