// Sets written by the built kerfa join back byte for byte through mendra:
// sizes around the data per piece D, odd and even name and data lengths, and
// a set of more than a thousand pieces.
#include "tests/join/support.h"

#include <filesystem>

namespace {

struct trip_case {
    const char *name;
    std::string source;  // the name kerfa is given, stored in every piece
    int32_t chunksize;
    int64_t whole;       // the size is whole times D, plus extra bytes
    int64_t extra;
};

void PrintTo(const trip_case &row, std::ostream *os)
{
    *os << row.name;
}

// D as the splitter computes it: the even piece size less headers and the name.
int64_t size_of(const trip_case &row)
{
    int64_t length = (int64_t)row.source.size();
    int64_t d = (row.chunksize & ~1) - 76 - length - (length & 1);
    return row.whole * d + row.extra;
}

class RoundTrip : public JoinTest, public ::testing::WithParamInterface<trip_case> {};

TEST_P(RoundTrip, JoinsBackByteForByte)
{
    const trip_case &row = GetParam();
    std::string original = content((size_t)size_of(row));
    std::filesystem::create_directories(std::filesystem::path(path(row.source)).parent_path());
    write(row.source, original);
    ASSERT_EQ(kerfa({row.source, "set", std::to_string(row.chunksize)}).status, 0);

    run_result named = mendra({"set", "named"});
    EXPECT_EQ(named.out, "");
    EXPECT_EQ(named.status, 0);
    EXPECT_TRUE(read("named") == original);

    // Without an output name the stored name is offered, without its directory.
    std::string stored = std::filesystem::path(row.source).filename().string();
    std::filesystem::remove(path(row.source));
    run_result confirmed = mendra({"set"}, "y\n");
    EXPECT_EQ(confirmed.out, "About to create '" + stored + "', okay? (y/n)\n");
    EXPECT_EQ(confirmed.status, 0);
    EXPECT_TRUE(read(stored) == original);
}

INSTANTIATE_TEST_SUITE_P(Table, RoundTrip,
                         ::testing::ValuesIn(std::vector<trip_case>{
                             {"one_byte", "in/data.bin", 1000, 0, 1},
                             {"even_name_d_less_1", "in/data.bin", 1000, 1, -1},
                             {"even_name_d", "in/data.bin", 1000, 1, 0},
                             {"even_name_d_plus_1", "in/data.bin", 1000, 1, 1},
                             {"odd_name_d_less_1", "in/data.bi", 1001, 1, -1},
                             {"odd_name_d", "in/data.bi", 1001, 1, 0},
                             {"odd_name_d_plus_1", "in/data.bi", 1001, 1, 1},
                             {"two_pieces_and_a_byte", "in/data.bi", 1001, 2, 1},
                             {"blocks_over_the_transfer_size", "in/big", 200000, 5, 3},
                             {"thousand_and_one_pieces", "f", 100, 1000, 5},
                         }),
                         [](const auto &row) { return std::string(row.param.name); });

// An empty file gives no pieces, so there is nothing to join.
TEST_F(JoinTest, EmptyFileLeavesNothingToJoin)
{
    write("empty", "");
    ASSERT_EQ(kerfa({"empty", "set", "1000"}).status, 0);
    run_result result = mendra({"set", "out"});
    EXPECT_EQ(result.out, "Please insert disk to read 'set.001' from.\n"
                          "Press <return> to continue, or <A><return> to abort.\n"
                          "Could not open file 'set.001' for input\nJoin aborted.\n");
    EXPECT_EQ(result.status, 20);
}

} // namespace
