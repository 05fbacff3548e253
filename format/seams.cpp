// The test seams of the shipped programs: none. The read path asks here
// where its reads must fail, and the answer is nowhere. Test builds link
// testing/read_seam.cpp, whose definition takes the place of this one (this
// file is alone in its object, so the linker then never takes it).
#include "format/byte_io.h"

uint64_t read_fault_offset(void)
{
    return UINT64_MAX;
}
