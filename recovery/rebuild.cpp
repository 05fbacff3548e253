// One rebuild: the lost data streams solved from the good ones and as many
// recovery streams, stripe by stripe, and the recovery streams to write anew
// made from all the data streams of the same stripe. The pieces are opened
// for each stripe and closed again, so the open files stay few however many
// pieces the set has. A recovery file whose parity turns out not to match
// its check is left out and the rebuild begins again with another, while
// there are enough.
#include "recovery/rebuild.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "recovery/erasure_code.h"
#include "recovery/recovery_writer.h"
#include "recovery/workers.h"

namespace {

struct stream_read {
    int fd;             // -1: open name
    const char *name;
    uint64_t start;     // where the stream's bytes begin in the file
    uint32_t length;    // its bytes there; zeros follow
    struct sha256 *sum; // digested as read (a recovery stream), or null
};

// Reads stretch bytes of the stream from offset into bytes, zeros beyond its length.
int read_stretch(struct stream_read *s, uint8_t *bytes, uint32_t offset, uint32_t stretch)
{
    uint32_t want = offset >= s->length ? 0 : std::min(stretch, s->length - offset);
    struct byte_source source;
    int broke = 0, good = 1;
    if (want > 0) {
        if (s->fd >= 0)
            source_attach(&source, s->fd);
        else if (!source_open(&source, s->name))
            return 0;
        good = source_read_full(&source, bytes, s->start + offset, want, &broke) == want;
        if (!broke && !good)
            errno = EIO;
        good = source_close(&source) && good;
    }
    std::memset(bytes + want, 0, stretch - want);
    return good && (!s->sum || sha256_add(s->sum, bytes, want));
}

struct attempt {
    const struct rebuild_job *job;
    std::vector<uint32_t> rows;            // the recovery streams used, one per lost unit
    std::vector<struct sha256> row_sums;   // their parity, as read
    std::vector<struct sha256> lost_sums;  // the rebuilt data, as written
    std::vector<uint32_t> lost_checksums;
    std::vector<struct sha256> rewrite_sums;
    std::vector<uint32_t> bad_rows;        // rows whose parity failed its check
};

void drop_all(std::vector<struct sha256> &sums)
{
    for (struct sha256 &sum : sums)
        sha256_drop(&sum);
}

int begin_all(std::vector<struct sha256> &sums, size_t count)
{
    sums.assign(count, {});
    for (struct sha256 &sum : sums)
        if (!sha256_begin(&sum))
            return 0;
    return 1;
}

// One pass over every stripe; 1 when it went through (the checks follow).
int run_attempt(struct attempt *a)
{
    const struct rebuild_job *job = a->job;
    const struct recovery_file *set = &job->found->set;
    uint32_t count = set->set.count, lost = (uint32_t)job->lost.size(), rewrite = (uint32_t)job->rewrite.size();
    uint32_t parity = set->set.parity_length;
    uint32_t header = header_length(set->name_length, needs_wide_info(set->set.total_size));
    uint64_t recovery_header = recovery_header_length(set->name_length, count);

    // Streams in memory: every data stream, the recovery streams read (the
    // rebuild works in them) and the ones written anew, all of them distinct.
    size_t streams = (size_t)count + lost + rewrite;
    uint32_t stripe = ec_stripe(streams, parity);
    if (stripe == 0)
        return errno = ENOMEM, 0;
    std::vector<uint8_t> room(streams * stripe);
    auto data = [&](uint32_t unit) { return &room[(size_t)unit * stripe]; };
    auto recovered = [&](uint32_t i) { return &room[((size_t)count + i) * stripe]; };
    auto renewed = [&](uint32_t i) { return &room[((size_t)count + lost + i) * stripe]; };

    // What is read, in the order the rebuild takes its inputs.
    std::vector<struct stream_read> reads;
    std::vector<uint8_t *> in, out;
    std::vector<std::string> names;
    names.reserve(count + lost);
    for (uint32_t unit = 0, i = 0; unit < count; unit++) {
        if (i < lost && job->lost[i] == unit) {
            i++;
            continue;
        }
        char name[4096];
        if (!piece_name(name, sizeof name, job->base, unit + 1))
            return errno = ENAMETOOLONG, 0;
        names.emplace_back(name);
        int fd = job->unit_fd.empty() ? -1 : job->unit_fd[unit];
        reads.push_back({fd, nullptr, header, unit_length(&set->set, unit), nullptr});
        in.push_back(data(unit));
    }
    for (uint32_t i = 0; i < lost; i++) {
        char name[4096];
        const struct recovery_row *row = nullptr;
        for (const struct recovery_row &r : job->found->rows)
            if (r.index == a->rows[i])
                row = &r;
        if (!recovery_name(name, sizeof name, job->base, a->rows[i] + 1))
            return errno = ENAMETOOLONG, 0;
        names.emplace_back(name);
        reads.push_back({-1, nullptr, row->parity_offset, parity, &a->row_sums[i]});
        in.push_back(recovered(i));
    }
    for (size_t i = 0; i < reads.size(); i++)
        reads[i].name = names[i].c_str();
    for (uint32_t i = 0; i < lost; i++)
        out.push_back(data(job->lost[i]));

    struct ec_product *decoder = lost ? ec_rebuilder(count, job->lost.data(), lost, a->rows.data()) : nullptr;
    struct ec_product *encoder = rewrite ? ec_encoder(count, job->rewrite.data(), rewrite) : nullptr;
    int good = (!lost || decoder) && (!rewrite || encoder);
    if (!good)
        errno = ENOMEM;
    std::vector<const uint8_t *> all(count);
    for (uint32_t unit = 0; unit < count; unit++)
        all[unit] = data(unit);
    std::vector<uint8_t *> targets(rewrite);
    for (uint32_t i = 0; i < rewrite; i++)
        targets[i] = renewed(i);

    for (uint32_t offset = 0; good && offset < parity; offset += stripe) {
        uint32_t stretch = std::min(stripe, parity - offset);
        std::atomic<int> failed{0}, reason{0};
        share_out((uint32_t)reads.size(), worker_count(), [&](uint32_t, uint32_t item) {
            if (!failed.load() && !read_stretch(&reads[item], in[item], offset, stretch)) {
                reason.store(errno ? errno : EIO);
                failed.store(1);
            }
        });
        if (failed.load()) {
            errno = reason.load();
            good = 0;
            break;
        }
        if (decoder && !ec_rebuild(decoder, stretch, in.data(), in.data() + (reads.size() - lost), out.data())) {
            errno = ENOMEM;
            good = 0;
            break;
        }
        for (uint32_t i = 0; good && i < lost; i++) {
            uint32_t length = unit_length(&set->set, job->lost[i]);
            uint32_t want = offset >= length ? 0 : std::min(stretch, length - offset);
            const uint8_t *bytes = data(job->lost[i]);
            a->lost_checksums[i] += sumof(bytes, want);
            good = write_at(job->lost_fd[i], bytes, want, header + (uint64_t)offset) &&
                   sha256_add(&a->lost_sums[i], bytes, want);
        }
        if (good && encoder && !ec_run(encoder, stretch, all.data(), targets.data())) {
            errno = ENOMEM;
            good = 0;
        }
        for (uint32_t i = 0; good && i < rewrite; i++)
            good = write_at(job->rewrite_fd[i], targets[i], stretch, recovery_header + offset) &&
                   sha256_add(&a->rewrite_sums[i], targets[i], stretch);
    }
    ec_free(decoder);
    ec_free(encoder);
    return good;
}

// The rebuilt pieces' headers and tailers and the renewed files' frames,
// once their data is checked.
int finish(struct attempt *a)
{
    const struct rebuild_job *job = a->job;
    const struct recovery_file *set = &job->found->set;
    for (size_t i = 0; i < job->lost.size(); i++) {
        uint32_t unit = job->lost[i];
        uint8_t full[SHA256_LENGTH];
        if (!sha256_end_bytes(&a->lost_sums[i], full))
            return errno = ENOMEM, 0;
        if (std::memcmp(full, set->digests + (size_t)unit * PIECE_DIGEST_LENGTH, PIECE_DIGEST_LENGTH) != 0) {
            job->report("The data rebuilt for unit %ld does not match its digest: a piece changed during the "
                        "rebuild.\n",
                        (long)unit + 1);
            return -1;
        }
        uint8_t head[NAME_LIMIT + 128], tail[1 + TAILER_LENGTH];
        uint32_t header = unit_header(set, unit, head), length = unit_length(&set->set, unit);
        uint32_t tail_length = compose_tailer(tail, a->lost_checksums[i], length & 1);
        if (!write_at(job->lost_fd[i], head, header, 0) ||
            !write_at(job->lost_fd[i], tail, tail_length, header + (uint64_t)length) ||
            ftruncate(job->lost_fd[i], (off_t)(header + (uint64_t)length + tail_length)) != 0)
            return 0;
    }
    for (size_t i = 0; i < job->rewrite.size(); i++) {
        uint8_t parity_sum[SHA256_LENGTH];
        if (!sha256_end_bytes(&a->rewrite_sums[i], parity_sum))
            return errno = ENOMEM, 0;
        if (!write_recovery_frame(job->rewrite_fd[i], &set->set, job->rewrite[i], set->name, set->name_length,
                                  set->digests, parity_sum) ||
            ftruncate(job->rewrite_fd[i], (off_t)recovery_file_length(set->name_length, &set->set)) != 0)
            return 0;
    }
    return 1;
}

// The rows whose parity, as read, is not what their files' checks say.
void find_bad_rows(struct attempt *a)
{
    for (size_t i = 0; i < a->rows.size(); i++) {
        uint8_t full[SHA256_LENGTH];
        const struct recovery_row *row = nullptr;
        for (const struct recovery_row &r : a->job->found->rows)
            if (r.index == a->rows[i])
                row = &r;
        if (!sha256_end_bytes(&a->row_sums[i], full) || std::memcmp(full, row->parity_check, SHA256_LENGTH) != 0)
            a->bad_rows.push_back(a->rows[i]);
    }
}

} // namespace

int rebuild_pieces(const struct rebuild_job *job)
{
    struct attempt a;
    a.job = job;
    int result = 0;
    try {
        for (;;) {
            std::vector<uint32_t> usable;
            for (const struct recovery_row &row : job->found->rows)
                if (std::find(a.bad_rows.begin(), a.bad_rows.end(), row.index) == a.bad_rows.end())
                    usable.push_back(row.index);
            if (usable.size() < job->lost.size()) {
                job->report(REBUILD_TOO_MANY_TEXT, (unsigned long)job->lost.size(), (unsigned long)usable.size());
                break;
            }
            a.rows.assign(usable.begin(), usable.begin() + (long)job->lost.size());
            a.lost_checksums.assign(job->lost.size(), 0);
            errno = 0;
            if (!begin_all(a.row_sums, a.rows.size()) || !begin_all(a.lost_sums, job->lost.size()) ||
                !begin_all(a.rewrite_sums, job->rewrite.size())) {
                errno = ENOMEM;
            } else if (run_attempt(&a)) {
                size_t before = a.bad_rows.size();
                find_bad_rows(&a);
                if (a.bad_rows.size() > before) {
                    drop_all(a.lost_sums);
                    drop_all(a.rewrite_sums);
                    continue;
                }
                int finished = finish(&a);
                if (finished == 1)
                    result = 1;
                else if (finished == 0)
                    job->report("Rebuild error: %s\n", std::strerror(errno ? errno : EIO));
                break;
            }
            job->report("Rebuild error: %s\n", std::strerror(errno ? errno : EIO));
            break;
        }
    } catch (const std::bad_alloc &) {
        job->report("Not enough memory for the rebuild\n");
        result = 0;
    }
    drop_all(a.row_sums);
    drop_all(a.lost_sums);
    drop_all(a.rewrite_sums);
    return result;
}
