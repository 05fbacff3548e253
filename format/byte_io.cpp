// The source, the sink and the copy loop of the byte path. A source reads by
// position until it learns that its file is a pipe; a sink gathers small
// writes in its block and sends a large one together with what is gathered in
// one writev, so every piece costs as few system calls as its size allows.
#include "format/byte_io.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "format/stuff.h"
#include "platform/dos/rtl.h"

// Returns 1 once every part is written, 0 with errno set on a failure. A negative offset writes at
// the descriptor's own position, any other at that offset, which moves on with each partial write.
// The caller's array is used up on the way: bases and lengths are changed, so it can't be passed
// again.
int write_parts(int fd, struct iovec *parts, int count, int64_t offset)
{
    struct iovec *part = parts;
    // Empty leading parts go first: with nothing but empty parts the call would return 0, which
    // the loop below takes for a full disk.
    while (count > 0 && part->iov_len == 0) {
        part++;
        count--;
    }
    while (count > 0) {
        ssize_t done = offset < 0 ? writev(fd, part, count) : pwritev(fd, part, count, (off_t)offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            // A write that takes nothing would never finish.
            if (done == 0)
                errno = ENOSPC;
            return 0;
        }
        if (offset >= 0)
            offset += done;
        // Drops the parts written whole and trims the one cut in the middle. With parts of 10 and
        // 20 bytes and 14 written, the first goes, and the second starts 4 bytes later with 16
        // left.
        for (; count > 0 && (size_t)done >= part->iov_len; part++, count--)
            done -= (ssize_t)part->iov_len;
        if (count > 0) {
            part->iov_base = static_cast<uint8_t *>(part->iov_base) + done;
            part->iov_len -= (size_t)done;
        }
    }
    return 1;
}

namespace {

// Writes all of the two parts (either may be empty) to fd; 0 on a failure.
int write_both(int fd, const uint8_t *first, uint32_t first_length, const uint8_t *second, uint32_t second_length)
{
    struct iovec parts[2] = {{const_cast<uint8_t *>(first), first_length},
                             {const_cast<uint8_t *>(second), second_length}};
    return write_parts(fd, parts, 2, -1);
}

// Sends the gathered bytes and count more from bytes; 0 on a failure.
int send(struct byte_sink *sink, const uint8_t *bytes, uint32_t count)
{
    uint32_t held = sink->held;
    // Emptied before the write, so after a failure the gathered bytes are gone and a later flush
    // doesn't send them again.
    sink->held = 0;
    if (!write_both(sink->fd, sink->block, held, bytes, count))
        return 0;
    sink->written += (uint64_t)held + count;
    return 1;
}

} // namespace

int source_open(struct byte_source *source, const char *name)
{
    int fd = rtl_open(name, O_RDONLY, 0);
    if (fd < 0)
        return 0;
    source_attach(source, fd);
    // Set after source_attach, which marks the descriptor as the caller's; source_close closes
    // only an owned one.
    source->own = 1;
    return 1;
}

void source_attach(struct byte_source *source, int fd)
{
    source->fd = fd;
    source->own = 0;
    source->sequential = 0;
    source->fault_at = read_fault_offset();
}

// Returns the bytes read, 0 at the end, -1 with errno on a failure; fewer than count may come.
// Once the source is sequential the offset no longer steers the read, so callers must then ask for
// the bytes in order.
int64_t source_read(struct byte_source *source, uint8_t *bytes, uint64_t offset, uint32_t count)
{
    // A read across fault_at is cut to end there, and one starting at or after it fails. With
    // fault_at 100, 20 bytes at 90 give 10, and the next read at 100 gives EIO.
    if (offset + count > source->fault_at) {
        if (offset >= source->fault_at) {
            errno = EIO;
            return -1;
        }
        count = (uint32_t)(source->fault_at - offset);
    }
    for (;;) {
        ssize_t got = source->sequential ? read(source->fd, bytes, count)
                                         : pread(source->fd, bytes, count, (off_t)offset);
        if (got >= 0)
            return got;
        if (errno == ESPIPE && !source->sequential)
            source->sequential = 1;
        else if (errno != EINTR)
            return -1;
    }
}

// Fills several buffers with one positioned read. It refuses with ESPIPE for a sequential source
// and for a stretch that reaches past fault_at; source_read handles both cases.
int64_t source_read_parts(struct byte_source *source, const struct iovec *parts, int count, uint64_t offset)
{
    uint64_t total = 0;
    for (int i = 0; i < count; i++)
        total += parts[i].iov_len;
    if (source->sequential || offset + total > source->fault_at) {
        errno = ESPIPE;
        return -1;
    }
    for (;;) {
        ssize_t got = preadv(source->fd, parts, count, (off_t)offset);
        if (got >= 0)
            return got;
        if (errno == ESPIPE)
            source->sequential = 1;
        if (errno != EINTR)
            return -1;
    }
}

// Repeats source_read until count bytes are in or the source ends or fails. The bytes got before a
// failure are still returned, so only *failed tells an error from an early end.
uint32_t source_read_full(struct byte_source *source, uint8_t *bytes, uint64_t offset, uint32_t count, int *failed)
{
    uint32_t got = 0;
    *failed = 0;
    while (got < count) {
        int64_t part = source_read(source, bytes + got, offset + got, count - got);
        if (part <= 0) {
            *failed = part < 0;
            break;
        }
        got += (uint32_t)part;
    }
    return got;
}

int source_close(struct byte_source *source)
{
    int fd = source->fd;
    source->fd = -1;
    return !source->own || fd < 0 || close(fd) == 0;
}

// Clears on_block and context too, so a caller sets them after this call; sink_attach leaves them
// as they are.
int sink_init(struct byte_sink *sink)
{
    *sink = {};
    sink->fd = -1;
    sink->block = static_cast<uint8_t *>(std::malloc(SINK_ROOM));
    return sink->block != nullptr;
}

void sink_free(struct byte_sink *sink)
{
    std::free(sink->block);
    sink->block = nullptr;
}

// Starts the count anew and forgets gathered bytes without writing them, so a previous output must
// be detached first.
void sink_attach(struct byte_sink *sink, int fd, int own)
{
    sink->fd = fd;
    sink->own = own;
    sink->held = 0;
    sink->written = 0;
}

int sink_write(struct byte_sink *sink, const void *bytes, uint32_t count)
{
    const uint8_t *from = static_cast<const uint8_t *>(bytes);
    if (count == 0)
        return 1;
    if (sink->on_block)
        sink->on_block(sink->context, from, count);
    // Without a descriptor the sink only counts, after on_block has seen the bytes.
    if (sink->fd < 0) {
        sink->written += count;
        return 1;
    }
    if (count >= SINK_DIRECT)
        return send(sink, from, count);
    // Fills the block to the brim before sending it, so small writes leave in full blocks of
    // SINK_ROOM. The remainder fits the emptied block as long as SINK_DIRECT is not above
    // SINK_ROOM.
    uint32_t part = SINK_ROOM - sink->held;
    if (part > count)
        part = count;
    std::memcpy(sink->block + sink->held, from, part);
    sink->held += part;
    if (part == count)
        return 1;
    if (!send(sink, nullptr, 0))
        return 0;
    std::memcpy(sink->block, from + part, count - part);
    sink->held = count - part;
    return 1;
}

// Lends the free end of the block, so a reader can fill it without a copy. The bytes count only
// after sink_commit, which must follow before any other write to the sink.
uint8_t *sink_space(struct byte_sink *sink, uint32_t *room)
{
    if (sink->held == SINK_ROOM && !send(sink, nullptr, 0))
        return nullptr;
    *room = SINK_ROOM - sink->held;
    return sink->block + sink->held;
}

int sink_commit(struct byte_sink *sink, uint32_t count)
{
    if (count == 0)
        return 1;
    if (sink->on_block)
        sink->on_block(sink->context, sink->block + sink->held, count);
    if (sink->fd < 0) {
        sink->written += count;
        return 1;
    }
    sink->held += count;
    return sink->held < SINK_ROOM || send(sink, nullptr, 0);
}

int sink_flush(struct byte_sink *sink)
{
    return sink->fd < 0 || sink->held == 0 || send(sink, nullptr, 0);
}

int sink_flush_whole(struct byte_sink *sink, uint32_t unit)
{
    // Zero bytes up to the next multiple of unit: at 1000 bytes with unit 512 it is 24, at 1024 it
    // is 0 through the outer remainder. Padding that doesn't fit the block is left out, and what
    // is gathered goes as it is.
    uint32_t pad = (uint32_t)((unit - (sink->written + sink->held) % unit) % unit);
    if (sink->fd >= 0 && sink->held > 0 && pad <= SINK_ROOM - sink->held) {
        std::memset(sink->block + sink->held, 0, pad);
        sink->held += pad;
    }
    return sink_flush(sink);
}

int sink_detach(struct byte_sink *sink)
{
    int flushed = sink_flush(sink);
    // Kept because close may overwrite the errno of the failed flush, the first cause.
    int reason = errno;
    int closed = !sink->own || sink->fd < 0 || close(sink->fd) == 0;
    if (!flushed)
        errno = reason;
    sink->fd = -1;
    sink->own = 0;
    sink->held = 0;
    return flushed && closed;
}

int copy_summed(struct byte_sink *sink, uint64_t length, struct copy_run *run)
{
    uint64_t done = 0;
    while (done < length) {
        uint32_t room;
        uint8_t *space = sink_space(sink, &room);
        if (!space)
            return COPY_SINK_FAILED;
        uint32_t want = length - done < room ? (uint32_t)(length - done) : room;
        uint32_t got = run->read(run->context, space, want);
        // Of a stretch the reader cut short only the whole blocks go on.
        uint32_t keep = got;
        if (got < want && !run->to_the_end) {
            // Counted from the start of the copy: with blocks of 1000, done 2000 and got 2500,
            // whole is 4000 and keep 2000. The test against done keeps the unsigned difference
            // from wrapping.
            uint64_t whole = (done + got) / run->block * run->block;
            keep = whole > done ? (uint32_t)(whole - done) : 0;
        }
        uint32_t summed = 0;
        int cancelled = 0;
        while (summed < keep) {
            uint32_t part = keep - summed;
            if (run->before_block) {
                uint64_t at = done + summed;
                uint32_t into = (uint32_t)(at % run->block);
                // Asked only at a block's first byte, with numbers from 1, so a block spread over
                // several reads is announced once. A nonzero answer cancels before that block is
                // summed.
                if (into == 0 && run->before_block((uint32_t)(at / run->block) + 1, run->blocks)) {
                    cancelled = 1;
                    break;
                }
                if (part > run->block - into)
                    part = run->block - into;
            }
            *run->sum += sumof(space + summed, part);
            summed += part;
        }
        // Comes before the cancel is reported, so the blocks already summed also reach the sink,
        // and sum and output agree.
        if (!sink_commit(sink, summed))
            return COPY_SINK_FAILED;
        if (cancelled)
            return COPY_CANCELLED;
        done += summed;
        if (got < want)
            return COPY_SHORT;
    }
    return COPY_DONE;
}
