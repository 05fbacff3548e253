// The recovery file format: an IFF FORM of type "KRFR" beside a set's
// pieces (base.r01, base.r02, ...), holding the set's description, the
// SHA-256 of the whole source, a digest of every data piece's data, one
// recovery stream of the erasure code (recovery/erasure_code.h) and SHA-256
// checks over all of it. Every number is big-endian. This module composes
// and reads the layout; computing the parity is the recovery engine's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/sha256.h"

inline constexpr char ID_KRFR[] = "KRFR";
inline constexpr char ID_RSET[] = "RSET";
inline constexpr char ID_DGST[] = "DGST";
inline constexpr char ID_PRTY[] = "PRTY";
inline constexpr char ID_RCHK[] = "RCHK";

inline constexpr uint32_t RECOVERY_VERSION = 1;
// The most data pieces and recovery files of one set.
inline constexpr uint32_t RECOVERY_MAX_PIECES = 32768;
inline constexpr uint32_t RECOVERY_MAX_FILES = 32768;
// A data piece's digest: SHA-256 cut to its first 16 bytes.
inline constexpr uint32_t PIECE_DIGEST_LENGTH = 16;
inline constexpr uint32_t SET_IDENTITY_LENGTH = 16;
inline constexpr uint32_t RSET_LENGTH = 88;

// Offsets of the fields within the RSET data.
enum rset_field {
    RSET_VERSION = 0,
    RSET_IDENTITY = 4,
    RSET_TOTAL_SIZE = 20,      // 64 bits
    RSET_DATA_SIZE = 28,       // D, data bytes of every piece but the last
    RSET_PIECE_COUNT = 32,
    RSET_RECOVERY_COUNT = 36,
    RSET_INDEX = 40,           // this file's recovery stream, from 0
    RSET_TIME_STAMP = 44,
    RSET_PROTECTION = 48,
    RSET_PARITY_LENGTH = 52,
    RSET_SOURCE_DIGEST = 56,   // 32 bytes
};

// What a set's recovery files say of it, the same in each.
struct recovery_set {
    uint8_t identity[SET_IDENTITY_LENGTH];
    uint64_t total_size;
    uint32_t data_size;
    uint32_t count;
    uint32_t recovery_count;
    uint32_t time_stamp;
    uint32_t bits;
    uint32_t parity_length;
    uint8_t source_digest[SHA256_LENGTH];
};

// The bytes of each recovery stream: the data pieces' length, the only
// piece's rounded up to even when there is one.
uint32_t parity_length(uint64_t total_size, uint32_t data_size, uint32_t count);

// The name of recovery file number (its index + 1) of the set base:
// base.r01, base.r02, ... base.r99, base.r100 (at least two digits). 0 when
// it does not fit in room.
int recovery_name(char *out, size_t room, const char *base, uint32_t number);

// The set identity: the first 16 bytes of the SHA-256 of the description
// (all but the identity and the index), the stored name and the piece
// digests, so that recovery files rewritten from the pieces carry it again.
int recovery_identity(struct recovery_set *set, const char *name, uint32_t name_length, const uint8_t *digests);

// ---- Writing ----------------------------------------------------------------

// The bytes of a recovery file before its parity, and after it.
size_t recovery_header_length(uint32_t name_length, uint32_t count);
inline constexpr uint32_t RECOVERY_TAILER_LENGTH = 8 + 2 * SHA256_LENGTH;
uint64_t recovery_file_length(uint32_t name_length, const struct recovery_set *set);

// Composes the header of recovery file index into out (room for
// recovery_header_length bytes): the FORM header, RSET, NAME, DGST (count
// digests of PIECE_DIGEST_LENGTH bytes) and the PRTY chunk's header.
size_t compose_recovery_header(uint8_t *out, const struct recovery_set *set, uint32_t index, const char *name,
                               uint32_t name_length, const uint8_t *digests);
// The RCHK chunk (RECOVERY_TAILER_LENGTH bytes): head_check is the SHA-256
// of the file's bytes from offset 12 up to the parity, parity_check the
// SHA-256 of the parity. Two digests, so that a writer that makes the parity
// before it knows the header digests each in its own order.
void compose_recovery_tailer(uint8_t *out, const uint8_t *head_check, const uint8_t *parity_check);

// ---- Reading ----------------------------------------------------------------

// One recovery file as read.
struct recovery_file {
    struct recovery_set set;
    uint32_t index;
    char *name;              // the stored name, on the heap, zero-terminated
    uint32_t name_length;
    uint8_t *digests;        // count x PIECE_DIGEST_LENGTH bytes, on the heap
    uint64_t parity_offset;  // where the parity starts in the file
    uint8_t parity_check[SHA256_LENGTH]; // the SHA-256 of the parity its RCHK stores
};

// How much of a recovery file read_recovery checks.
enum recovery_check {
    RECOVERY_CHECK_NONE = 0,   // the layout alone, the parity stepped over (a listing)
    RECOVERY_CHECK_ALL = 1,    // every byte, against both digests of RCHK
    RECOVERY_CHECK_HEAD = 2,   // the description, name and digests against RCHK, the
                               // parity stepped over: a rebuild checks it as it reads it
};

enum recovery_read_result {
    RECOVERY_DAMAGED = 0,      // a recovery file whose fields or check do not hold
    RECOVERY_READ = 1,
    RECOVERY_NOT_RECOVERY = 2, // no "FORM" ... "KRFR" at its start
    RECOVERY_INPUT_ERROR = 3,  // a read failed or no memory; errno says why
};

struct byte_source;
// Reads the recovery file open on input, checking as much as check says
// (enum recovery_check). The caller frees with recovery_file_free, whatever
// the result.
int read_recovery(struct byte_source *input, int check, struct recovery_file *file);
void recovery_file_free(struct recovery_file *file);

// 1 when two recovery files describe the same set.
int same_recovery_set(const struct recovery_file *a, const struct recovery_file *b);
