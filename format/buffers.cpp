// The one transfer buffer of a run. Its size follows the small-memory rule of
// the programs: at most 32768 bytes, halved while memory is short, never
// tried below the first size of 512 or less.
#include "format/stuff.h"

#include <cstdlib>

uint8_t *filebuffer = nullptr;
int32_t buffersize = 0;

namespace {

// The bytes of filebuffer: buffersize but for the 32768 that moves 32767.
uint32_t allocated = 0;

} // namespace

namespace {

void *heap_alloc(uint32_t size)
{
    return std::malloc(size);
}

void heap_free(void *block)
{
    std::free(block);
}

} // namespace

void *(*buffer_alloc)(uint32_t size) = heap_alloc;
void (*buffer_free)(void *block) = heap_free;

int get_buffers(uint32_t wanted)
{
    uint32_t size = wanted < 32768 ? wanted : 32768;
    for (;;) {
        void *block = size > 0 ? buffer_alloc(size) : nullptr;
        if (block) {
            filebuffer = static_cast<uint8_t *>(block);
            allocated = size;
            buffersize = size == 32768 ? 32767 : (int32_t)size;
            return 1;
        }
        if (size <= 512)
            return 0;
        size /= 2;
    }
}

void free_buffers(void)
{
    if (filebuffer)
        buffer_free(filebuffer);
    filebuffer = nullptr;
    buffersize = 0;
    allocated = 0;
}

uint32_t buffer_capacity(void)
{
    return allocated;
}
