// The splitter's routines that need no window: the piece count shown under
// the labels, and the removable-media question put to the DOS layer.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos/dos.h"
#include "win/split/split_engine.h"

namespace {

TEST(CountChunks, FollowsThePieceSizeRule)
{
    struct row {
        int64_t size;
        int32_t chunk;
        size_t name_length;
        int64_t expected;
    } rows[] = {
        {900, 1024, 12, 1},         // D = 936
        {1000, 1024, 12, 2},
        {936, 1024, 12, 1},
        {937, 1024, 12, 2},
        {934, 1024, 13, 1},         // odd name: D = 1024 - 76 - 13 - 1 = 934
        {935, 1024, 13, 2},
        {0, 1024, 12, 0},
        {1000, 88, 12, 0},          // no room for data
        {0xFFFFFFFFLL, 700000, 12, 6137},
        // From 4 GiB on the longer INFO takes 20 bytes of every piece's data.
        {0x100000000LL, 700000, 12, 6137},
        {0x100000000LL * 3, 700000 + 20, 12, 18410},
        {0x100000000LL * 3, 96 + 12, 12, 0},      // no room for data beside the longer INFO
        {0x100000000LL * 2 + 2, 96 + 12 + 2, 12, 0}, // D = 2: more pieces than 32 bits count
    };
    for (const row &r : rows)
        EXPECT_EQ(count_chunks(r.size, r.chunk, r.name_length), r.expected)
            << r.size << " " << r.chunk << " " << r.name_length;
}

TEST(IsRemovable, AsksTheDriveOfThePath)
{
    ASSERT_EQ(dos_reset("A=/tmp,removable;C=/,fixed", "/"), 1);
    struct row {
        const char *path;
        int expected;
    } rows[] = {
        {"A:\\OUT", 1}, {"a:\\OUT", 1}, {"C:\\OUT", 0}, {"Q:\\OUT", 0}, {"[:\\OUT", 0}, {"\\OUT", 0},
    };
    for (const row &r : rows)
        EXPECT_EQ(is_removable(r.path), r.expected) << r.path;
}

} // namespace
