// The read-error seam of the test builds: the offset comes from the
// environment at every source opened, so a test sets it around one run.
#include <cstdlib>

#include "format/byte_io.h"
#include "testing/read_seam.h"

uint64_t read_seam_from_environment(void)
{
    const char *text = std::getenv(READ_ERROR_SEAM);
    return text ? std::strtoull(text, nullptr, 10) : UINT64_MAX;
}

uint64_t read_fault_offset(void)
{
    return read_seam_from_environment();
}
