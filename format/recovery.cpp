// The layout of a recovery file, written and read: the FORM header, the RSET
// description, the stored name, the digest table, the PRTY chunk around the
// parity and the RCHK check after it. The FORM length is the full IFF count
// of the bytes after it, pads included; every chunk but NAME has even data.
#include "format/recovery.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"

namespace {

// The RSET data of set, with index and the identity as they are in set.
void compose_rset(uint8_t *p, const struct recovery_set *set, uint32_t index)
{
    putlong(p + RSET_VERSION, RECOVERY_VERSION);
    std::memcpy(p + RSET_IDENTITY, set->identity, SET_IDENTITY_LENGTH);
    put_wide(p + RSET_TOTAL_SIZE, set->total_size);
    putlong(p + RSET_DATA_SIZE, set->data_size);
    putlong(p + RSET_PIECE_COUNT, set->count);
    putlong(p + RSET_RECOVERY_COUNT, set->recovery_count);
    // The one field that differs between a set's files; recovery_identity passes 0 here so that
    // every file hashes to the same identity.
    putlong(p + RSET_INDEX, index);
    putlong(p + RSET_TIME_STAMP, set->time_stamp);
    putlong(p + RSET_PROTECTION, set->bits);
    putlong(p + RSET_PARITY_LENGTH, set->parity_length);
    std::memcpy(p + RSET_SOURCE_DIGEST, set->source_digest, SHA256_LENGTH);
}

// Context that walk_form hands back to recovery_chunk for every chunk. The seen flags enforce the
// chunk order and refuse duplicates; no_memory lets read_recovery tell a failed allocation from
// damage, since both end the walk with CHUNK_FAIL.
struct reading {
    struct recovery_file *file;
    int check;
    struct sha256 sum;        // the bytes before the parity
    struct sha256 parity_sum; // the parity
    int seen_rset, seen_name, seen_digests, seen_parity, seen_check;
    int no_memory;
};

// The parity is digested only when every byte is checked.
int add_to(struct reading *r, struct sha256 *sum, const void *bytes, uint32_t count)
{
    // The address of sum decides which rule applies. An unwanted digest answers 1, so callers
    // treat skipped hashing as success.
    int wanted = sum == &r->parity_sum ? r->check == RECOVERY_CHECK_ALL : r->check != RECOVERY_CHECK_NONE;
    return !wanted || sha256_add(sum, static_cast<const uint8_t *>(bytes), count);
}

int add_to_check(struct reading *r, const void *bytes, uint32_t count)
{
    return add_to(r, &r->sum, bytes, count);
}

// The rest of the current chunk's data into sum, or stepped over.
int pass_data(struct walk *w, struct reading *r, struct sha256 *sum)
{
    int wanted = sum == &r->parity_sum ? r->check == RECOVERY_CHECK_ALL : r->check != RECOVERY_CHECK_NONE;
    while (wanted && w->consumed < w->length) {
        uint8_t block[16384];
        // A chunk of 40000 bytes passes as 16384, 16384 and 7232.
        uint32_t left = w->length - w->consumed, want = left < sizeof block ? left : (uint32_t)sizeof block;
        if (chunk_read(w, block, want) != want || !add_to(r, sum, block, want))
            return 0;
    }
    static const uint8_t pad = 0;
    // The pad is digested as zero, as compose_recovery_header writes it, without being read from
    // the file.
    return (w->length & 1) == 0 || add_to(r, sum, &pad, 1);
}

// Reads the whole of the current chunk into memory of its own.
uint8_t *take_chunk(struct walk *w, struct reading *r, uint32_t extra)
{
    // The caller has already bounded length. NAME asks for one extra byte for its terminating
    // zero; the pad of an odd chunk is left for pass_data.
    uint8_t *bytes = static_cast<uint8_t *>(std::malloc((size_t)w->length + extra));
    if (!bytes) {
        r->no_memory = 1;
        return nullptr;
    }
    if (chunk_read(w, bytes, w->length) != w->length || !add_to_check(r, bytes, w->length)) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

int read_rset(struct walk *w, struct reading *r)
{
    struct recovery_file *f = r->file;
    uint8_t p[RSET_LENGTH];
    // The length is tested first, so the read cannot overrun p.
    if (w->length != RSET_LENGTH || chunk_read(w, p, RSET_LENGTH) != RSET_LENGTH || !add_to_check(r, p, RSET_LENGTH))
        return CHUNK_FAIL;
    std::memcpy(f->set.identity, p + RSET_IDENTITY, SET_IDENTITY_LENGTH);
    f->set.total_size = get_wide(p + RSET_TOTAL_SIZE);
    f->set.data_size = getlong(p + RSET_DATA_SIZE);
    f->set.count = getlong(p + RSET_PIECE_COUNT);
    f->set.recovery_count = getlong(p + RSET_RECOVERY_COUNT);
    f->index = getlong(p + RSET_INDEX);
    f->set.time_stamp = getlong(p + RSET_TIME_STAMP);
    f->set.bits = getlong(p + RSET_PROTECTION);
    f->set.parity_length = getlong(p + RSET_PARITY_LENGTH);
    std::memcpy(f->set.source_digest, p + RSET_SOURCE_DIGEST, SHA256_LENGTH);
    const struct recovery_set &s = f->set;
    // The fields are already stored when they are judged, so a refused file still leaves its
    // values in set. The count limit also keeps count * PIECE_DIGEST_LENGTH within 32 bits: 32768
    // * 16 is 524288.
    int fits = getlong(p + RSET_VERSION) == RECOVERY_VERSION && s.count >= 1 && s.count <= RECOVERY_MAX_PIECES &&
               s.recovery_count >= 1 && s.recovery_count <= RECOVERY_MAX_FILES && f->index < s.recovery_count &&
               s.data_size >= 1 && piece_count(s.total_size, s.data_size) == s.count &&
               s.parity_length == parity_length(s.total_size, s.data_size, s.count);
    r->seen_rset = fits;
    return fits ? CHUNK_NEXT : CHUNK_FAIL;
}

// Accepts RSET first, then NAME and DGST in either order, then PRTY and directly after it RCHK.
// Other chunks are tolerated only between RSET and PRTY, and their bytes count in the head digest.
int recovery_chunk(struct walk *w, void *context)
{
    struct reading *r = static_cast<struct reading *>(context);
    struct recovery_file *f = r->file;
    // RCHK is handled before any header is digested, because the head digest ends with the PRTY
    // chunk's header.
    if (same_id(w->id, ID_RCHK)) {
        uint8_t stored[2 * SHA256_LENGTH], computed[2 * SHA256_LENGTH];
        // seen_parity implies RSET, NAME and DGST as well, since PRTY is refused without them.
        if (!r->seen_parity || w->length != sizeof stored || chunk_read(w, stored, sizeof stored) != sizeof stored)
            return CHUNK_FAIL;
        // Kept in every mode, so a caller that skipped the parity can compare it later.
        std::memcpy(f->parity_check, stored + SHA256_LENGTH, SHA256_LENGTH);
        if (r->check != RECOVERY_CHECK_NONE &&
            (!sha256_end_bytes(&r->sum, computed) || std::memcmp(stored, computed, SHA256_LENGTH) != 0))
            return CHUNK_FAIL;
        if (r->check == RECOVERY_CHECK_ALL &&
            (!sha256_end_bytes(&r->parity_sum, computed + SHA256_LENGTH) ||
             std::memcmp(stored + SHA256_LENGTH, computed + SHA256_LENGTH, SHA256_LENGTH) != 0))
            return CHUNK_FAIL;
        r->seen_check = 1;
        return CHUNK_STOP;
    }
    // Nothing stands between the parity and its check.
    if (r->seen_parity)
        return CHUNK_FAIL;
    // The walk has already taken the chunk header, so its 8 bytes are rebuilt from id and length
    // for the digest.
    uint8_t header[8];
    std::memcpy(header, w->id, 4);
    putlong(header + 4, w->length);
    if (!add_to_check(r, header, 8))
        return CHUNK_FAIL;
    if (same_id(w->id, ID_RSET))
        return r->seen_rset ? CHUNK_FAIL : read_rset(w, r);
    if (!r->seen_rset)
        return CHUNK_FAIL;
    if (same_id(w->id, ID_NAME)) {
        // The duplicate test also keeps an earlier name from being overwritten and leaked; the
        // limit is applied before memory is requested.
        if (r->seen_name || w->length > NAME_LIMIT)
            return CHUNK_FAIL;
        uint8_t *name = take_chunk(w, r, 1);
        if (!name)
            return CHUNK_FAIL;
        name[w->length] = 0;
        f->name = reinterpret_cast<char *>(name);
        f->name_length = w->length;
        r->seen_name = 1;
        // take_chunk consumed all the data, so this adds only the pad of an odd name.
        return pass_data(w, r, &r->sum) ? CHUNK_NEXT : CHUNK_FAIL;
    }
    if (same_id(w->id, ID_DGST)) {
        // Three pieces need exactly 48 bytes. The product relies on the count that read_rset
        // accepted.
        if (r->seen_digests || w->length != f->set.count * PIECE_DIGEST_LENGTH)
            return CHUNK_FAIL;
        f->digests = take_chunk(w, r, 0);
        r->seen_digests = f->digests != nullptr;
        return r->seen_digests ? CHUNK_NEXT : CHUNK_FAIL;
    }
    if (same_id(w->id, ID_PRTY)) {
        if (r->seen_parity || !r->seen_name || !r->seen_digests || w->length != f->set.parity_length)
            return CHUNK_FAIL;
        // Must be noted before pass_data moves the walk through the parity.
        f->parity_offset = w->position;
        r->seen_parity = 1;
        return pass_data(w, r, &r->parity_sum) ? CHUNK_NEXT : CHUNK_FAIL;
    }
    return pass_data(w, r, &r->sum) ? CHUNK_NEXT : CHUNK_FAIL;
}

} // namespace

uint32_t parity_length(uint64_t total_size, uint32_t data_size, uint32_t count)
{
    // A single piece may be far shorter than data_size, so its own length counts: 1001 bytes give
    // 1002. The even result means PRTY needs no pad.
    uint64_t longest = count == 1 ? total_size : data_size;
    return (uint32_t)(longest + (longest & 1));
}

int recovery_name(char *out, size_t room, const char *base, uint32_t number)
{
    // snprintf returns the length it needed, so a cut name is detected: "set" and 7 make
    // "set.r07", which needs a room of 8.
    int length = std::snprintf(out, room, "%s.r%02lu", base, (unsigned long)number);
    return length >= 0 && (size_t)length < room;
}

// Every other field of set must be filled in first, as they all enter the hash. The name goes in
// without pad or terminating zero. On failure the identity is left as zeros.
int recovery_identity(struct recovery_set *set, const char *name, uint32_t name_length, const uint8_t *digests)
{
    uint8_t rset[RSET_LENGTH], whole[SHA256_LENGTH];
    std::memset(set->identity, 0, SET_IDENTITY_LENGTH);
    compose_rset(rset, set, 0);
    struct sha256 d;
    if (!sha256_begin(&d))
        return 0;
    int fed = sha256_add(&d, rset, sizeof rset) &&
              sha256_add(&d, reinterpret_cast<const uint8_t *>(name), name_length) &&
              sha256_add(&d, digests, set->count * PIECE_DIGEST_LENGTH);
    // The digest is ended even when feeding failed, because that frees its context.
    if (!sha256_end_bytes(&d, whole) || !fed)
        return 0;
    std::memcpy(set->identity, whole, SET_IDENTITY_LENGTH);
    return 1;
}

size_t recovery_header_length(uint32_t name_length, uint32_t count)
{
    // FORM header and type, RSET, padded NAME, DGST, then the PRTY header. A 5-byte name and 3
    // pieces give 12 + 96 + 14 + 56 + 8 = 186.
    return 12 + (8 + RSET_LENGTH) + (8 + name_length + (name_length & 1)) + (8 + (size_t)count * PIECE_DIGEST_LENGTH) +
           8;
}

uint64_t recovery_file_length(uint32_t name_length, const struct recovery_set *set)
{
    return recovery_header_length(name_length, set->count) + set->parity_length + RECOVERY_TAILER_LENGTH;
}

size_t compose_recovery_header(uint8_t *out, const struct recovery_set *set, uint32_t index, const char *name,
                               uint32_t name_length, const uint8_t *digests)
{
    size_t length = recovery_header_length(name_length, set->count);
    // The FORM length leaves out its own 8-byte header: 186 bytes of header, 1000 of parity and 72
    // of tailer store 1250.
    uint8_t *p = put_chunk_header(out, ID_FORM, (uint32_t)(recovery_file_length(name_length, set) - 8));
    std::memcpy(p, ID_KRFR, 4);
    p = put_chunk_header(p + 4, ID_RSET, RSET_LENGTH);
    compose_rset(p, set, index);
    p = put_chunk_header(p + RSET_LENGTH, ID_NAME, name_length);
    std::memcpy(p, name, name_length);
    p += name_length;
    // Must stay zero, since pass_data digests a zero here when reading.
    if (name_length & 1)
        *p++ = 0;
    uint32_t table = set->count * PIECE_DIGEST_LENGTH;
    p = put_chunk_header(p, ID_DGST, table);
    std::memcpy(p, digests, table);
    // The parity follows directly at out + length.
    put_chunk_header(p + table, ID_PRTY, set->parity_length);
    return length;
}

void compose_recovery_tailer(uint8_t *out, const uint8_t *head_check, const uint8_t *parity_check)
{
    uint8_t *p = put_chunk_header(out, ID_RCHK, 2 * SHA256_LENGTH);
    // Head digest first, parity second: recovery_chunk compares them by position.
    std::memcpy(p, head_check, SHA256_LENGTH);
    std::memcpy(p + SHA256_LENGTH, parity_check, SHA256_LENGTH);
}

// Clearing file first is what lets recovery_file_free follow any result.
int read_recovery(struct byte_source *input, int check, struct recovery_file *file)
{
    *file = {};
    struct reading r = {};
    r.file = file;
    r.check = check;
    if (check != RECOVERY_CHECK_NONE && (!sha256_begin(&r.sum) || !sha256_begin(&r.parity_sum))) {
        // Only the first digest can still hold a context here; a failed sha256_begin leaves its
        // own null.
        sha256_drop(&r.sum);
        errno = ENOMEM;
        return RECOVERY_INPUT_ERROR;
    }
    int walked = walk_form(input, ID_KRFR, recovery_chunk, &r);
    // Saved because freeing the digests may change errno.
    int reason = errno;
    sha256_drop(&r.sum);
    sha256_drop(&r.parity_sum);
    errno = reason;
    if (walked == WALK_NOT_PIECE)
        return RECOVERY_NOT_RECOVERY;
    if (walked == WALK_INPUT_ERROR)
        return RECOVERY_INPUT_ERROR;
    if (r.no_memory) {
        errno = ENOMEM;
        return RECOVERY_INPUT_ERROR;
    }
    // A walk that ends well without reaching RCHK still counts as damaged.
    return walked == WALK_DONE && r.seen_check ? RECOVERY_READ : RECOVERY_DAMAGED;
}

// The pointers are nulled, so a second call does nothing.
void recovery_file_free(struct recovery_file *file)
{
    std::free(file->name);
    std::free(file->digests);
    file->name = nullptr;
    file->digests = nullptr;
}

// The index is left out because it differs within a set. Time stamp and protection bits are
// covered through the identity, which hashes them.
int same_recovery_set(const struct recovery_file *a, const struct recovery_file *b)
{
    return std::memcmp(a->set.identity, b->set.identity, SET_IDENTITY_LENGTH) == 0 &&
           a->set.total_size == b->set.total_size && a->set.data_size == b->set.data_size &&
           a->set.count == b->set.count && a->set.recovery_count == b->set.recovery_count &&
           std::memcmp(a->set.source_digest, b->set.source_digest, SHA256_LENGTH) == 0;
}
