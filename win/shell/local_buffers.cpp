// The transfer buffer of a window program comes from the program's local
// heap, which shares one 64 KB data segment with its static data and stack,
// so a large buffer may not fit and get_buffers halves its request.
#include "format/stuff.h"
#include "platform/win/win16.h"
#include "win/shell/shell.h"

namespace {

void *local_alloc(uint32_t size)
{
    if (size > 0xFFFF)
        return nullptr;
    HLOCAL block = LocalAlloc(LMEM_FIXED, (UINT)size);
    return block ? LocalLock(block) : nullptr;
}

void local_free(void *block)
{
    HLOCAL handle = LocalHandle(block);
    LocalUnlock(handle);
    LocalFree(handle);
}

} // namespace

void use_local_heap(void)
{
    buffer_alloc = local_alloc;
    buffer_free = local_free;
}
