// The size reader: digits alone, each unit in both cases of its first
// letter, the media by name, blanks and signs as before, sizes held at the
// ends of the range, and the trailing texts it refuses.
#include <cstdint>

#include <gtest/gtest.h>

#include "format/sizes.h"

namespace {

struct size_case {
    const char *text;
    int read;      // 1: a size
    int64_t size;
};

const size_case SIZE_CASES[] = {
    {"1457664", 1, 1457664},
    {"", 1, 0},
    {"abc", 1, 0}, // no digits: 0, as always, which the splitter finds too small
    {"  +100", 1, 100},
    {"-1000", 1, -1000},
    {"100  ", 1, 100},
    {"1440k", 1, 1440 * 1024},
    {"1440K", 1, 1440 * 1024},
    {"1M", 1, 1048576},
    {"1m", 1, 1048576},
    {"2G", 1, 2147483648},
    {"2g", 1, 2147483648},
    {"1440kB", 1, 1440000},
    {"1440KB", 1, 1440000},
    {"700MB", 1, 700000000},
    {"700mB", 1, 700000000},
    {"4GB", 1, 4000000000},
    {"4gB", 1, 4000000000},
    {"-1k", 1, -1024},
    {"dos720", 1, 730100},
    {"amiga880", 1, 843752},
    {"DOS1440", 1, 1457664},
    {" cd700 ", 1, 734003200},
    {"99999999999999999999", 1, INT64_MAX},
    {"9999999999999999G", 1, INT64_MAX},
    {"-9999999999999999G", 1, INT64_MIN},
    {"100x", 0, 0},
    {"1kb", 0, 0},
    {"1Kb", 0, 0},
    {"1 k", 0, 0},
    {"1.5M", 0, 0},
    {"1kBB", 0, 0},
    {"1MiB", 0, 0},
    {"1T", 0, 0},
    {"100 200", 0, 0},
    {"cd", 1, 0},
    {"cd7000", 1, 0},
};

TEST(Sizes, Table)
{
    for (const size_case &c : SIZE_CASES) {
        int64_t size = -12345;
        EXPECT_EQ(c.read, read_size_text(c.text, &size)) << '"' << c.text << '"';
        if (c.read) {
            EXPECT_EQ(c.size, size) << '"' << c.text << '"';
        }
    }
}

} // namespace
