// Thin wrappers over buffered file streams, in the byte-exact modes "rb" and
// "wb". The streams get large buffers: the programs move data in blocks of at
// most buffersize bytes, and the wider operating-system reads and writes
// behind them cut the number of system calls for small pieces.
#include "format/stuff.h"

#include "platform/dos/rtl.h"

namespace {

constexpr size_t STREAM_BUFFER = 128 * 1024;

} // namespace

FILE *fileopen(const char *name, int write)
{
    FILE *stream = rtl_fopen(name, write ? "wb" : "rb");
    if (stream)
        setvbuf(stream, nullptr, _IOFBF, STREAM_BUFFER);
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

int fileclose(FILE *stream)
{
    return std::fclose(stream);
}

int fileseek(FILE *stream, int32_t distance, int origin)
{
    return fseeko(stream, (off_t)distance, origin) != 0;
}
