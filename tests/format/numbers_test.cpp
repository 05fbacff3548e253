// Big-endian numbers and the data checksum of the support module, checked
// against byte tables and against a plain byte-by-byte sum.
#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <vector>

#include <gtest/gtest.h>

#include "format/stuff.h"

namespace {

struct number_case {
    uint8_t bytes[4];
    uint32_t value;
};

const number_case NUMBERS[] = {
    {{0x00, 0x00, 0x01, 0x26}, 294},
    {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
    {{0x80, 0x00, 0x00, 0x00}, 0x80000000u},
    {{0x00, 0x00, 0x00, 0x80}, 0x80u},
    {{0x12, 0x34, 0x56, 0x78}, 0x12345678u},
    {{0x00, 0x00, 0x00, 0x00}, 0},
};

TEST(Numbers, GetlongAndPutlongAtEveryAlignment)
{
    for (const number_case &c : NUMBERS) {
        for (int offset = 0; offset < 4; offset++) {
            uint8_t buffer[12];
            std::memset(buffer, 0xA5, sizeof buffer);
            putlong(buffer + offset, c.value);
            EXPECT_EQ(0, std::memcmp(buffer + offset, c.bytes, 4)) << c.value << " at " << offset;
            for (int i = 0; i < 12; i++) {
                if (i < offset || i >= offset + 4) {
                    EXPECT_EQ(0xA5, buffer[i]) << "byte " << i << " touched by putlong";
                }
            }
            EXPECT_EQ(c.value, getlong(buffer + offset)) << "at " << offset;
        }
    }
}

TEST(Numbers, PutlongOfMinusOne)
{
    uint8_t buffer[4];
    putlong(buffer, (uint32_t)-1);
    EXPECT_EQ(0xFFFFFFFFu, getlong(buffer));
}

uint32_t plain_sum(const uint8_t *bytes, uint32_t count)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += bytes[i];
    return sum;
}

TEST(Sumof, AbcIs294)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(294u, sumof(abc, 3));
    EXPECT_EQ(0u, sumof(abc, 0));
}

// Every length around the vector loop's steps, at every alignment, on random
// and on all-0xFF bytes; a guard byte past the end must never be counted.
TEST(Sumof, MatchesPlainSumForLengthsAndAlignments)
{
    const uint32_t lengths[] = {1, 2, 7, 15, 16, 17, 63, 64, 65, 127, 128, 129, 191, 1000, 4096, 32767};
    std::mt19937 random(12345);
    std::vector<uint8_t> noise(32767 + 64 + 1);
    for (uint8_t &b : noise)
        b = (uint8_t)random();
    std::vector<uint8_t> ones(noise.size(), 0xFF);

    for (const std::vector<uint8_t> *data : {&noise, &ones}) {
        for (uint32_t length : lengths) {
            for (uint32_t offset : {0u, 1u, 3u, 8u, 15u, 33u}) {
                std::vector<uint8_t> copy = *data;
                copy[offset + length] = 0xFF; // a guard that must not be summed
                EXPECT_EQ(plain_sum(copy.data() + offset, length), sumof(copy.data() + offset, length))
                    << "length " << length << " offset " << offset;
            }
        }
    }
}

TEST(Sumof, WrapsModulo2To32)
{
    // 2^32 / 255 rounded up: the sum of this many 0xFF bytes passes 2^32 - 1.
    const uint32_t count = 16843010;
    std::vector<uint8_t> ones(count + 37, 0xFF);
    uint64_t exact = (uint64_t)count * 255;
    ASSERT_GT(exact, 0xFFFFFFFFull);
    EXPECT_EQ((uint32_t)exact, sumof(ones.data(), count));
    EXPECT_EQ(254u, sumof(ones.data(), count));
    EXPECT_EQ((uint32_t)((uint64_t)(count + 37) * 255), sumof(ones.data(), count + 37));
}

// A count near 2^32: the loop bound must not wrap and run on past the end.
TEST(Sumof, LargestCountStopsAtTheEnd)
{
    const size_t span = (size_t)1 << 32;
    void *map = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (map == MAP_FAILED)
        GTEST_SKIP() << "no 4 GiB of address space";
    // Untouched pages read as zero; huge zero pages make the pass quick.
    madvise(map, span, MADV_HUGEPAGE);
    auto *bytes = static_cast<uint8_t *>(map);
    bytes[0] = 1;
    bytes[span / 2] = 10;
    bytes[span - 65] = 100;
    bytes[span - 2] = 7;
    bytes[span - 1] = 200; // just past a count of 2^32 - 1
    EXPECT_EQ(118u, sumof(bytes, 0xFFFFFFFFu));
    EXPECT_EQ(117u, sumof(bytes + 1, 0xFFFFFFFEu));
    munmap(map, span);
}

} // namespace
