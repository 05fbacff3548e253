// Thin wrappers over buffered file streams, in the byte-exact modes "rb" and
// "wb". The streams get large buffers: the programs move data in blocks of at
// most buffersize bytes, and the wider operating-system reads and writes
// behind them cut the number of system calls for small pieces. Larger blocks
// written through pass the buffer and reach the file in whole pages.
#include "format/stuff.h"

#include <cerrno>
#include <cstdlib>
#include <stdio_ext.h>
#include <unistd.h>

#include "platform/dos/rtl.h"

namespace {

constexpr size_t STREAM_BUFFER = 128 * 1024;
// From the buffer's size on a block gains nothing from being gathered in it;
// below it the buffer's large writes outweigh the copy into it.
constexpr uint32_t WRITE_THROUGH = STREAM_BUFFER;
constexpr uint64_t PAGE = 4096;

// The C library takes a buffer size only together with the buffer itself, so
// a few blocks are lent to the open streams, each to one stream from fileopen
// to fileclose and kept for the next. A stream beyond them keeps the default.
struct stream_block {
    FILE *stream;
    char *bytes;
};
stream_block stream_blocks[4];

void lend_block(FILE *stream)
{
    for (stream_block &block : stream_blocks) {
        if (block.stream)
            continue;
        if (!block.bytes)
            block.bytes = static_cast<char *>(std::malloc(STREAM_BUFFER));
        if (block.bytes && setvbuf(stream, block.bytes, _IOFBF, STREAM_BUFFER) == 0)
            block.stream = stream;
        return;
    }
}

stream_block *block_of(FILE *stream)
{
    for (stream_block &block : stream_blocks)
        if (block.stream == stream)
            return &block;
    return nullptr;
}

// Writes all count bytes straight to the file behind stream; the bytes written.
uint32_t write_all(const uint8_t *bytes, uint32_t count, FILE *stream)
{
    uint32_t done = 0;
    while (done < count) {
        ssize_t put = write(fileno(stream), bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that takes nothing would never finish.
            if (put == 0)
                errno = ENOSPC;
            break;
        }
        done += (uint32_t)put;
    }
    return done;
}

} // namespace

FILE *fileopen(const char *name, int write)
{
    FILE *stream = rtl_fopen(name, write ? "wb" : "rb");
    if (stream)
        lend_block(stream);
    return stream;
}

FILE *fileopen_direct(const char *name)
{
    FILE *stream = rtl_fopen(name, "rb");
    if (stream)
        setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

uint32_t fileread(void *buffer, uint16_t size, uint16_t count, FILE *stream)
{
    return (uint32_t)std::fread(buffer, size, count, stream);
}

uint32_t filewrite(const void *buffer, uint16_t size, uint16_t count, FILE *stream)
{
    return (uint32_t)std::fwrite(buffer, size, count, stream);
}

uint32_t filewrite_through(const void *buffer, uint32_t count, FILE *stream)
{
    if (count < WRITE_THROUGH)
        return (uint32_t)std::fwrite(buffer, 1, count, stream);
    // A write that begins or ends inside a page of the file costs far more
    // than the copy of a few bytes: the buffer takes the bytes up to the
    // next page and those after the last whole page, and the pages between
    // go straight to the file. A pipe has no pages to share.
    const uint8_t *bytes = static_cast<const uint8_t *>(buffer);
    off_t at = lseek(fileno(stream), 0, SEEK_CUR);
    uint32_t head = at < 0 ? 0 : (uint32_t)((PAGE - ((uint64_t)at + __fpending(stream)) % PAGE) % PAGE);
    if (std::fwrite(bytes, 1, head, stream) != head || std::fflush(stream) != 0)
        return 0;
    uint32_t pages = (count - head) / PAGE * PAGE;
    uint32_t done = head + write_all(bytes + head, pages, stream);
    if (done != head + pages)
        return done;
    return done + (uint32_t)std::fwrite(bytes + done, 1, count - done, stream);
}

int fileclose(FILE *stream)
{
    stream_block *block = block_of(stream);
    int result = std::fclose(stream);
    // The stream flushes from its block while it closes; only then is the block free.
    if (block)
        block->stream = nullptr;
    return result;
}

int fileseek(FILE *stream, int32_t distance, int origin)
{
    return fseeko(stream, (off_t)distance, origin) != 0;
}
