// The recovery files of a split. Each pass over the source writes up to
// OPEN_FILES recovery files: stripe by stripe, the stripe of every data
// piece is read (on every core, digesting each piece's data on the first
// pass), the erasure code makes the stripe of each recovery stream, and it is
// written at its offset. The source's SHA-256, taken in order, cannot be
// shared out: a thread of its own reads the source for it, from the split's
// start when the splitter begins it, so that it is not the last to finish.
// At the end of a pass each file gets its header and check, and the source's
// status is compared with the split's, so that a source that changed under
// the run fails it rather than leave parity of other data.
#include "recovery/recovery_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "format/byte_io.h"
#include "format/recovery.h"
#include "format/sha256.h"
#include "platform/dos/rtl.h"
#include "recovery/erasure_code.h"
#include "recovery/workers.h"

static_assert(RECOVERY_MAX_PIECES == EC_MAX_DATA && RECOVERY_MAX_FILES == EC_MAX_RECOVERY);

namespace {

constexpr uint32_t OPEN_FILES = 256;
constexpr uint32_t WHOLE_BLOCK = 1 << 20;

struct run {
    const struct recovery_job *job;
    struct byte_source source;
    uint32_t stripe;                  // bytes of each stream per stripe
    std::vector<uint8_t> room;        // the stripes of the data, then of the recovery streams
    std::vector<struct sha256> piece_sums;
    std::vector<uint8_t> digests;     // count x PIECE_DIGEST_LENGTH
    struct recovery_set set;
    std::vector<int> files;           // the pass's recovery files, -1 when closed
    std::vector<struct sha256> parity_sums;
    std::vector<std::string> written; // every recovery file created, for clearing up
    struct source_digest *digest;     // the source's, until it is ended
    int reported;                     // the failure's message is out already
};

uint32_t piece_length(const struct recovery_job *job, uint32_t unit)
{
    return unit + 1 < job->count ? job->data_size
                                 : (uint32_t)(job->total_size - (uint64_t)(job->count - 1) * job->data_size);
}

// Reads stretch bytes of every data piece from offset within it into its
// stripe, zero beyond the piece's end; digests them on the first pass.
int read_stripe(struct run *r, uint32_t offset, uint32_t stretch, int first_pass)
{
    const struct recovery_job *job = r->job;
    std::atomic<int> failed{0}, reason{0};
    share_out(job->count, worker_count(), [&](uint32_t, uint32_t unit) {
        if (failed.load())
            return;
        uint8_t *bytes = &r->room[(size_t)unit * r->stripe];
        uint32_t length = piece_length(job, unit);
        uint32_t want = offset >= length ? 0 : std::min(stretch, length - offset);
        int broke = 0;
        uint64_t at = (uint64_t)unit * job->data_size + offset;
        if (source_read_full(&r->source, bytes, at, want, &broke) != want) {
            reason.store(broke ? errno : EIO);
            failed.store(1);
            return;
        }
        std::memset(bytes + want, 0, stretch - want);
        if (first_pass && want > 0 && !sha256_add(&r->piece_sums[unit], bytes, want)) {
            reason.store(ENOMEM);
            failed.store(1);
        }
    });
    if (failed.load())
        errno = reason.load();
    return !failed.load();
}

int open_files(struct run *r, uint32_t first, uint32_t count)
{
    for (uint32_t i = 0; i < count; i++) {
        char name[4096];
        if (!recovery_name(name, sizeof name, r->job->base, first + i + 1)) {
            errno = ENAMETOOLONG;
            return 0;
        }
        // Opened without truncating, so that a name that is the input itself
        // is found by the file it opened and refused before a byte is lost.
        int fd = rtl_open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return 0;
        struct stat status;
        if (fstat(fd, &status) != 0 ||
            (status.st_dev == r->job->seen->st_dev && status.st_ino == r->job->seen->st_ino)) {
            close(fd);
            r->job->report("Output file \"%s\" is the input file; it is not overwritten.\n", name);
            r->reported = 1;
            return 0;
        }
        r->written.push_back(name);
        if (ftruncate(fd, 0) != 0) {
            close(fd);
            return 0;
        }
        r->files.push_back(fd);
        r->parity_sums.push_back({});
        if (!sha256_begin(&r->parity_sums.back())) {
            errno = ENOMEM;
            return 0;
        }
    }
    return 1;
}

int close_files(struct run *r)
{
    int good = 1;
    for (int &fd : r->files) {
        if (fd >= 0 && close(fd) != 0)
            good = 0;
        fd = -1;
    }
    r->files.clear();
    for (struct sha256 &sum : r->parity_sums)
        sha256_drop(&sum);
    r->parity_sums.clear();
    return good;
}

// The headers and checks of the pass's files, rows first onwards.
int finish_files(struct run *r, uint32_t first)
{
    const struct recovery_job *job = r->job;
    uint32_t name_length = (uint32_t)std::strlen(job->stored_name);
    for (size_t i = 0; i < r->files.size(); i++) {
        uint8_t parity_sum[SHA256_LENGTH];
        if (!sha256_end_bytes(&r->parity_sums[i], parity_sum))
            return errno = ENOMEM, 0;
        if (!write_recovery_frame(r->files[i], &r->set, first + (uint32_t)i, job->stored_name, name_length,
                                  r->digests.data(), parity_sum))
            return 0;
    }
    return 1;
}

// One pass: recovery streams first .. first + count - 1.
int write_pass(struct run *r, uint32_t first, uint32_t count, int first_pass)
{
    const struct recovery_job *job = r->job;
    std::vector<uint32_t> rows(count);
    for (uint32_t i = 0; i < count; i++)
        rows[i] = first + i;
    struct ec_product *encoder = ec_encoder(job->count, rows.data(), count);
    if (!encoder)
        return errno = ENOMEM, 0;
    std::vector<const uint8_t *> in(job->count);
    std::vector<uint8_t *> out(count);
    for (uint32_t j = 0; j < job->count; j++)
        in[j] = &r->room[(size_t)j * r->stripe];
    for (uint32_t i = 0; i < count; i++)
        out[i] = &r->room[(size_t)(job->count + i) * r->stripe];
    size_t header = recovery_header_length((uint32_t)std::strlen(job->stored_name), job->count);
    int good = open_files(r, first, count);
    for (uint32_t offset = 0; good && offset < r->set.parity_length; offset += r->stripe) {
        uint32_t stretch = std::min(r->stripe, r->set.parity_length - offset);
        good = read_stripe(r, offset, stretch, first_pass) && ec_run(encoder, stretch, in.data(), out.data());
        if (!good && errno == 0)
            errno = ENOMEM;
        for (uint32_t i = 0; good && i < count; i++)
            good = write_at(r->files[i], out[i], stretch, header + offset) &&
                   sha256_add(&r->parity_sums[i], out[i], stretch);
    }
    ec_free(encoder);
    if (good && first_pass) {
        for (uint32_t j = 0; good && j < job->count; j++) {
            uint8_t full[SHA256_LENGTH];
            good = sha256_end_bytes(&r->piece_sums[j], full);
            std::memcpy(&r->digests[(size_t)j * PIECE_DIGEST_LENGTH], full, PIECE_DIGEST_LENGTH);
        }
        if (good) {
            good = end_source_digest(r->digest, job->total_size, r->set.source_digest);
            r->digest = nullptr;
        }
        good = good &&
               recovery_identity(&r->set, job->stored_name, (uint32_t)std::strlen(job->stored_name), r->digests.data());
    }
    good = good && finish_files(r, first);
    int reason = errno;
    good = close_files(r) && good;
    if (!good && errno == 0)
        errno = reason;
    return good;
}

int unchanged(const struct run *r)
{
    struct stat now;
    const struct stat *seen = r->job->seen;
    return fstat(r->source.fd, &now) == 0 && now.st_size == seen->st_size &&
           now.st_mtim.tv_sec == seen->st_mtim.tv_sec && now.st_mtim.tv_nsec == seen->st_mtim.tv_nsec &&
           now.st_ino == seen->st_ino;
}

int write_all_passes(struct run *r)
{
    const struct recovery_job *job = r->job;
    int good = 1;
    try {
        for (uint32_t first = 0; good && first < job->recovery_count; first += OPEN_FILES) {
            uint32_t count = std::min(OPEN_FILES, job->recovery_count - first);
            good = write_pass(r, first, count, first == 0);
        }
    } catch (const std::bad_alloc &) {
        errno = ENOMEM;
        good = 0;
    }
    return good;
}

} // namespace

struct source_digest {
    struct byte_source source;
    uint64_t limit;              // the size it had when begun and one byte more, to see it grow
    uint64_t read;
    int failed;                  // the errno of a failed read
    int good;
    std::atomic<int> stop;
    std::vector<uint8_t> block;
    uint8_t value[SHA256_LENGTH];
    std::thread worker;          // none when no thread could be had: then taken when it is ended
};

namespace {

void take_digest(struct source_digest *d)
{
    struct sha256 sum;
    if (!sha256_begin(&sum)) {
        d->failed = ENOMEM;
        return;
    }
    while (!d->stop.load() && d->read < d->limit) {
        uint32_t want = (uint32_t)std::min<uint64_t>(d->block.size(), d->limit - d->read);
        int broke = 0;
        uint32_t got = source_read_full(&d->source, d->block.data(), d->read, want, &broke);
        if (broke) {
            d->failed = errno;
            break;
        }
        if (!sha256_add(&sum, d->block.data(), got)) {
            d->failed = ENOMEM;
            break;
        }
        d->read += got;
        if (got < want)
            break;
    }
    d->good = sha256_end_bytes(&sum, d->value) && !d->failed && !d->stop.load();
}

void free_digest(struct source_digest *d)
{
    if (d->worker.joinable())
        d->worker.join();
    source_close(&d->source);
    delete d;
}

} // namespace

struct source_digest *start_source_digest(const char *name)
{
    struct source_digest *d = new (std::nothrow) source_digest();
    if (!d)
        return nullptr;
    struct stat status;
    if (!source_open(&d->source, name)) {
        delete d;
        return nullptr;
    }
    if (fstat(d->source.fd, &status) != 0) {
        free_digest(d);
        return nullptr;
    }
    d->limit = (uint64_t)status.st_size + 1;
    try {
        d->block.resize(WHOLE_BLOCK);
        d->worker = std::thread(take_digest, d);
    } catch (const std::bad_alloc &) {
        free_digest(d);
        return nullptr;
    } catch (const std::system_error &) {
        // No thread: the digest is taken when it is asked for.
    }
    return d;
}

int end_source_digest(struct source_digest *d, uint64_t total, uint8_t *out)
{
    if (d->worker.joinable())
        d->worker.join();
    else
        take_digest(d);
    int good = d->good && d->read == total;
    if (good)
        std::memcpy(out, d->value, SHA256_LENGTH);
    errno = d->failed ? d->failed : EIO;
    free_digest(d);
    return good;
}

void drop_source_digest(struct source_digest *d)
{
    if (!d)
        return;
    d->stop.store(1);
    free_digest(d);
}

int write_at(int fd, const uint8_t *bytes, size_t count, uint64_t offset)
{
    struct iovec part = {const_cast<uint8_t *>(bytes), count};
    return write_parts(fd, &part, 1, (int64_t)offset);
}

int write_recovery_frame(int fd, const struct recovery_set *set, uint32_t index, const char *name,
                         uint32_t name_length, const uint8_t *digests, const uint8_t *parity_check)
{
    std::vector<uint8_t> header;
    try {
        header.resize(recovery_header_length(name_length, set->count));
    } catch (const std::bad_alloc &) {
        return errno = ENOMEM, 0;
    }
    compose_recovery_header(header.data(), set, index, name, name_length, digests);
    uint8_t tailer[RECOVERY_TAILER_LENGTH], head_sum[SHA256_LENGTH];
    struct sha256 sum;
    if (!sha256_begin(&sum))
        return errno = ENOMEM, 0;
    int fed = sha256_add(&sum, header.data() + 12, (uint32_t)header.size() - 12);
    if (!sha256_end_bytes(&sum, head_sum) || !fed)
        return errno = ENOMEM, 0;
    compose_recovery_tailer(tailer, head_sum, parity_check);
    return write_at(fd, header.data(), header.size(), 0) &&
           write_at(fd, tailer, sizeof tailer, header.size() + set->parity_length);
}

int write_recovery_files(const struct recovery_job *job)
{
    struct run r;
    r.job = job;
    r.reported = 0;
    r.digest = job->digest ? job->digest : start_source_digest(job->source);
    r.set = {};
    r.set.total_size = job->total_size;
    r.set.data_size = job->data_size;
    r.set.count = job->count;
    r.set.recovery_count = job->recovery_count;
    r.set.time_stamp = job->time_stamp;
    r.set.bits = job->bits;
    r.set.parity_length = parity_length(job->total_size, job->data_size, job->count);
    uint32_t streams = job->count + std::min(OPEN_FILES, job->recovery_count);
    r.stripe = ec_stripe(streams, r.set.parity_length);

    if (!r.digest || !source_open(&r.source, job->source)) {
        job->report("Input error: %s\n", std::strerror(errno));
        drop_source_digest(r.digest);
        return 0;
    }
    int good = 0;
    try {
        r.room.resize((size_t)streams * r.stripe);
        r.digests.resize((size_t)job->count * PIECE_DIGEST_LENGTH);
        r.piece_sums.resize(job->count);
        good = r.stripe != 0;
        for (struct sha256 &sum : r.piece_sums)
            good = good && sha256_begin(&sum);
        if (!good)
            job->report("Not enough memory for the recovery files\n");
    } catch (const std::bad_alloc &) {
        job->report("Not enough memory for the recovery files\n");
    }
    if (good) {
        errno = 0;
        good = write_all_passes(&r);
        int reason = errno;
        if (!r.reported && !unchanged(&r)) {
            job->report("The input changed while the recovery files were made\n");
            good = 0;
        } else if (!good && !r.reported) {
            job->report("Recovery files: %s\n", std::strerror(reason ? reason : EIO));
        }
    }
    drop_source_digest(r.digest);
    for (struct sha256 &sum : r.piece_sums)
        sha256_drop(&sum);
    close_files(&r);
    source_close(&r.source);
    if (!good) {
        for (const std::string &name : r.written)
            rtl_remove(name.c_str());
    }
    return good;
}
