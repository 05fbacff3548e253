// The C library's heap under a window program, tuned for the listings of
// large folders that the panes and list boxes make and free again.
#include "platform/win/kernel/process_heap.h"

#include <malloc.h>

void process_heap_setup(void)
{
#ifdef M_MMAP_THRESHOLD
    // glibc raises the size from which it maps a block to that of each mapped
    // block freed, so after the first listing of a large folder every later
    // one would come from the heap and stay resident once freed; fixed at its
    // first value, such blocks go back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
