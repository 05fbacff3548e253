// The file wrappers: byte-exact streams, counts of whole items, seeking, and
// many streams open at once, each with its own stream buffer.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

using test_files::bytes;
using test_files::temp_dir;

TEST(Files, OpenFailsWithoutTheFile)
{
    temp_dir dir;
    EXPECT_EQ(nullptr, fileopen((dir / "missing").c_str(), 0));
    EXPECT_EQ(nullptr, fileopen((dir / "no" / "such").c_str(), 1));
}

TEST(Files, BytesPassUnchanged)
{
    temp_dir dir;
    std::string path = dir / "f";
    const bytes data = {'\r', '\n', 0, 0x1A, 0xFF, '\n', '\r', 'x'};
    FILE *out = fileopen(path.c_str(), 1);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(2u, filewrite(data.data(), 4, 2, out));
    EXPECT_EQ(0, fileclose(out));
    EXPECT_EQ(data, test_files::read_file(path));

    // "wb" truncates what was there.
    out = fileopen(path.c_str(), 1);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(1u, filewrite("ab", 2, 1, out));
    EXPECT_EQ(0, fileclose(out));
    EXPECT_EQ(test_files::text_bytes("ab"), test_files::read_file(path));
}

TEST(Files, ReadCountsWholeItemsAndSeeks)
{
    temp_dir dir;
    std::string path = dir / "f";
    test_files::write_file(path, test_files::text_bytes("0123456789"));
    FILE *in = fileopen(path.c_str(), 0);
    ASSERT_NE(nullptr, in);
    char buffer[16] = {};
    EXPECT_EQ(2u, fileread(buffer, 4, 3, in)); // 10 bytes hold two whole items of 4
    EXPECT_EQ(0, fileseek(in, 2, SEEK_SET));
    EXPECT_EQ(0, fileseek(in, 3, SEEK_CUR));
    EXPECT_EQ(1u, fileread(buffer, 1, 1, in));
    EXPECT_EQ('5', buffer[0]);
    EXPECT_EQ(0, fileseek(in, -2, SEEK_CUR));
    EXPECT_EQ(1u, fileread(buffer, 1, 1, in));
    EXPECT_EQ('4', buffer[0]);
    EXPECT_EQ(0, fileseek(in, -1, SEEK_END));
    EXPECT_EQ(1u, fileread(buffer, 1, 1, in));
    EXPECT_EQ('9', buffer[0]);
    EXPECT_NE(0, fileseek(in, -20, SEEK_CUR)); // before the start
    EXPECT_EQ(0, fileclose(in));
}

// More streams than there are lent stream buffers, written in turns in small
// blocks and closed out of order, then opened and closed again many times:
// no two open streams may ever share a buffer.
TEST(Files, ManyStreamsKeepTheirOwnBytes)
{
    temp_dir dir;
    const int streams = 9;
    const size_t length = 300000; // more than a stream buffer holds
    std::vector<FILE *> open(streams);
    for (int s = 0; s < streams; s++) {
        open[s] = fileopen((dir / std::to_string(s)).c_str(), 1);
        ASSERT_NE(nullptr, open[s]);
    }
    for (size_t at = 0; at < length; at += 1000) {
        for (int s = 0; s < streams; s++) {
            bytes block(1000, (uint8_t)('a' + s));
            block[0] = (uint8_t)(at / 1000);
            ASSERT_EQ(1000u, filewrite(block.data(), 1, 1000, open[s]));
        }
    }
    for (int s : {4, 0, 8, 2, 6, 1, 3, 5, 7}) {
        EXPECT_EQ(0, fileclose(open[s]));
    }

    for (int round = 0; round < 50; round++) {
        for (int s = 0; s < streams; s++) {
            open[s] = fileopen((dir / std::to_string(s)).c_str(), 0);
            ASSERT_NE(nullptr, open[s]);
        }
        for (int s = 0; s < streams; s++) {
            bytes got(length + 0xFFFF);
            size_t have = 0;
            for (uint32_t n; (n = fileread(got.data() + have, 1, 0xFFFF, open[s])) > 0;)
                have += n;
            ASSERT_EQ(length, have) << "stream " << s;
            for (size_t at = 0; at < length; at += 1000) {
                ASSERT_EQ((uint8_t)(at / 1000), got[at]) << "stream " << s;
                ASSERT_EQ((uint8_t)('a' + s), got[at + 999]) << "stream " << s << " at " << at;
            }
            if (round % 2) {
                EXPECT_EQ(0, fileclose(open[s]));
            }
        }
        if (round % 2 == 0) {
            for (int s = streams - 1; s >= 0; s--) {
                EXPECT_EQ(0, fileclose(open[s]));
            }
        }
    }
}

} // namespace
