// The recovery files found beside a set and the check of its pieces. A
// piece is good only when it is exactly what the splitter wrote: its header
// as the set's description composes it, its data with the digest the
// recovery files hold, then the pad and CHKS chunk of that data, and nothing
// more. Anything else is to be rebuilt.
#include "recovery/set_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "recovery/workers.h"

namespace {

// Before a usable recovery file says how many there are, the names probed.
constexpr uint32_t PROBE = 99;
constexpr uint32_t CHECK_BLOCK = 1 << 20;
// The blocks of all workers together, so that memory does not grow with the cores.
constexpr uint32_t CHECK_ROOM = 32u << 20;

int same_bytes(const uint8_t *a, const uint8_t *b, uint32_t count)
{
    return std::memcmp(a, b, count) == 0;
}

// One piece against what the splitter wrote, through block (CHECK_BLOCK bytes).
int check_piece(const struct recovery_file *set, uint32_t unit, const char *name, uint8_t *block)
{
    // An absent file or path is told apart by errno; a piece that is there but cannot be opened
    // counts as foreign.
    struct byte_source piece;
    if (!source_open(&piece, name))
        return errno == ENOENT || errno == ENOTDIR ? PIECE_MISSING : PIECE_FOREIGN;
    uint8_t expected[NAME_LIMIT + 128];
    uint32_t header = unit_header(set, unit, expected);
    uint32_t length = unit_length(&set->set, unit);
    // An odd data length is followed by one pad byte: 5 data bytes give header + 5 + 1 +
    // TAILER_LENGTH.
    uint64_t file_length = (uint64_t)header + length + (length & 1) + TAILER_LENGTH;
    int broke = 0;
    int state = PIECE_FOREIGN;
    // Until the header matches, the state stays foreign; from here on it is damaged, and only the
    // last comparison below makes it good.
    if (source_read_full(&piece, block, 0, header, &broke) == header && same_bytes(block, expected, header)) {
        state = PIECE_DAMAGED;
        struct stat st;
        struct sha256 digest = {};
        uint32_t sum = 0;
        // The size is compared before any data is read, so a cut or lengthened piece is settled
        // without hashing it.
        int whole = fstat(piece.fd, &st) == 0 && (uint64_t)st.st_size == file_length && sha256_begin(&digest);
        for (uint64_t at = 0; whole && at < length;) {
            uint32_t want = (uint32_t)std::min<uint64_t>(CHECK_BLOCK, length - at);
            whole = source_read_full(&piece, block, header + at, want, &broke) == want &&
                    sha256_add(&digest, block, want);
            sum += sumof(block, want);
            at += want;
        }
        uint8_t full[SHA256_LENGTH];
        // The set holds only the first PIECE_DIGEST_LENGTH bytes of each SHA-256, one unit after
        // another; the cast keeps the offset from being multiplied in 32 bits.
        if (whole && sha256_end_bytes(&digest, full) &&
            same_bytes(full, set->digests + (size_t)unit * PIECE_DIGEST_LENGTH, PIECE_DIGEST_LENGTH)) {
            uint8_t tail[1 + TAILER_LENGTH];
            uint32_t tail_length = compose_tailer(tail, sum, length & 1);
            // One byte more than the tailer is asked for: getting exactly tail_length back shows
            // that the file ends there, even if it grew after fstat.
            if (source_read_full(&piece, block, header + (uint64_t)length, tail_length + 1, &broke) == tail_length &&
                same_bytes(block, tail, tail_length))
                state = PIECE_GOOD;
        }
        // Reached also when fstat failed or the size differed and sha256_begin never ran, which is
        // why digest starts zeroed.
        sha256_drop(&digest);
    }
    source_close(&piece);
    return state;
}

} // namespace

uint32_t unit_length(const struct recovery_set *set, uint32_t unit)
{
    // With total_size 2500, data_size 1000 and count 3, units 0 and 1 have 1000 bytes and unit 2
    // has 2500 - 2 * 1000 = 500. The product is taken in 64 bits, as it can pass 4 GiB.
    return unit + 1 < set->count ? set->data_size
                                 : (uint32_t)(set->total_size - (uint64_t)(set->count - 1) * set->data_size);
}

uint32_t unit_header(const struct recovery_file *set, uint32_t unit, uint8_t *out)
{
    struct piece_info info = {};
    info.total_size = set->set.total_size;
    info.count = set->set.count;
    info.data_position = (uint64_t)unit * set->set.data_size;
    info.unit = unit;
    info.time_stamp = set->set.time_stamp;
    info.bits = set->set.bits;
    info.version = needs_wide_info(set->set.total_size) ? INFO_VERSION_WIDE : 0;
    return compose_header(out, &info, set->name, set->name_length, unit_length(&set->set, unit), 0);
}

int find_recovery_files(const char *base, struct recovery_found *found)
{
    // The old set is overwritten, not freed, so a found that was filled before must go through
    // recovery_found_free first.
    found->set = {};
    found->present = 0;
    found->expected = 0;
    found->rows.clear();
    found->unusable.clear();
    found->files.clear();
    // This bound moves: the first usable file replaces it with its set's own count, which can end
    // the loop sooner or carry it past PROBE.
    uint32_t last = PROBE;
    try {
        for (uint32_t number = 1; number <= last; number++) {
            char name[4096];
            struct byte_source input;
            if (!recovery_name(name, sizeof name, base, number) || !source_open(&input, name)) {
                if (found->expected)
                    found->unusable.push_back(number);
                found->files.push_back(RECOVERY_FILE_MISSING);
                continue;
            }
            found->present++;
            struct recovery_file file;
            int read = read_recovery(&input, RECOVERY_CHECK_HEAD, &file);
            // Kept before the closing and freeing below, which may change errno.
            int reason = errno;
            source_close(&input);
            if (read == RECOVERY_INPUT_ERROR) {
                recovery_file_free(&file);
                errno = reason;
                return 0;
            }
            // A whole file still does not fit when its index disagrees with its name, as after a
            // renaming, or when its set differs from that of the first usable file.
            int fits = read == RECOVERY_READ && file.index + 1 == number &&
                       (!found->expected || same_recovery_set(&found->set, &file));
            found->files.push_back(fits                              ? RECOVERY_FILE_FITS
                                   : read == RECOVERY_NOT_RECOVERY ? RECOVERY_FILE_FOREIGN
                                                                   : RECOVERY_FILE_DAMAGED);
            if (fits) {
                struct recovery_row row = {number - 1, file.parity_offset, {}};
                std::memcpy(row.parity_check, file.parity_check, SHA256_LENGTH);
                // The first usable file defines the set that later ones are held against. If it is
                // number 3, numbers 1 and 2 become unusable here, since they were passed over
                // while expected was 0.
                if (!found->expected) {
                    // The numbers probed before the first usable one are its set's too.
                    for (uint32_t before = 1; before < number; before++)
                        found->unusable.push_back(before);
                    last = file.set.recovery_count;
                    found->expected = last;
                    found->set = file;
                    // found->set now owns what file held; emptying file keeps the free below from
                    // releasing it.
                    file = {};
                }
                found->rows.push_back(row);
            } else if (found->expected) {
                found->unusable.push_back(number);
            }
            recovery_file_free(&file);
        }
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        return 0;
    }
    // Without a usable file, the numbers tried after the last one there say nothing.
    if (!found->expected)
        while (!found->files.empty() && found->files.back() == RECOVERY_FILE_MISSING)
            found->files.pop_back();
    return 1;
}

void recovery_found_free(struct recovery_found *found)
{
    recovery_file_free(&found->set);
    found->rows.clear();
    found->unusable.clear();
    found->files.clear();
}

// states must already have room for the highest unit listed. Workers write it without a lock,
// which holds as long as no unit is listed twice.
void check_pieces(const struct recovery_file *set, const char *base, const std::vector<uint32_t> &units,
                  std::vector<uint8_t> &states)
{
    // With 64 cores and 100 units this is min(64, 32, 100) = 32 workers; an empty list still gives
    // 1.
    uint32_t workers =
        std::min<uint32_t>({worker_count(), CHECK_ROOM / CHECK_BLOCK, (uint32_t)std::max<size_t>(units.size(), 1)});
    std::vector<std::vector<uint8_t>> blocks;
    try {
        blocks.assign(workers, std::vector<uint8_t>(CHECK_BLOCK));
    } catch (const std::bad_alloc &) {
        // Without memory for a block per worker, the check goes on with one worker and one block,
        // slower but with the same results.
        blocks.assign(1, std::vector<uint8_t>(CHECK_BLOCK));
        workers = 1;
    }
    share_out((uint32_t)units.size(), workers, [&](uint32_t worker, uint32_t item) {
        uint32_t unit = units[item];
        char name[4096];
        states[unit] = piece_name(name, sizeof name, base, unit + 1)
                           ? (uint8_t)check_piece(set, unit, name, blocks[worker].data())
                           : (uint8_t)PIECE_MISSING;
    });
}
