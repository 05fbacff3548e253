// The reader's checks, warnings and tolerances on crafted pieces, joined into
// an output named on the command line so that no dialogue comes in between.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

#include "testing/read_seam.h"
#include "format/chunk_walk.h"
#include "format/byte_io.h"
#include "tests/join/damaged_sets.h"
#include "tests/join/support.h"

namespace {

const std::string DATA = "hello";  // odd: a pad byte follows it
const std::string MORE = "world!";

struct check_case {
    const char *name;
    std::vector<std::string> pieces;  // base.001, base.002, ...
    std::string out;                  // standard output
    int status;
    std::string joined;               // the output file after a join that ended (a failed one leaves none)
};

void PrintTo(const check_case &row, std::ostream *os)
{
    *os << row.name;
}

std::string flipped(std::string data)
{
    data[1] ^= 0x20;
    return data;
}

const std::string ABORT = "Join aborted.\n";
const std::string TOO_SHORT = "Unexpected End Of File - file is too short.\n";

// A piece of a two-piece set of total size total and time stamp secs.
std::string set_piece(uint32_t total, uint32_t secs, uint32_t unit, const std::string &data)
{
    return piece({info_of(total, 2, unit, 0, secs), name("x"), body(data), chks(data)});
}

// A piece with the longer INFO of a set of 4 GiB or more: 0 in the 32-bit
// total size and data position, the sizes in the 64-bit fields behind them.
std::string wide_piece(uint64_t total, uint32_t count, uint32_t unit, uint64_t position, const std::string &data)
{
    chunk wide = info_of(0, count, unit);
    wide.data += be32(1) + be32((uint32_t)(total >> 32)) + be32((uint32_t)total) + be32((uint32_t)(position >> 32)) +
                 be32((uint32_t)position);
    return piece({wide, body(data), chks(data)});
}

std::vector<check_case> check_cases()
{
    const chunk i1 = info(1, 0), n = name("x"), b = body(DATA), c = chks(DATA);
    return {
        {"splitter_layout", {plain_piece(1, 0, "x", DATA)}, "", 0, DATA},
        {"not_form", {"FORX" + piece({i1, b, c}).substr(4)}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"wrong_form_type", {piece({i1, b, c}).replace(8, 4, "KRFB")}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"shorter_than_header", {"FORM\0\0\0"}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"info_27_bytes", {piece({{"INFO", info(1, 0).data.substr(0, 27)}, b, c})},
         "Bad INFO chunk - too short\n" + ABORT, 20, ""},
        {"info_32_bytes", {piece({{"INFO", info(1, 0).data + be32(7)}, b, c})}, "", 0, DATA},
        {"info_cut_by_end_of_file", {piece({i1}).substr(0, 30)},
         "Unexpected End Of File - file is too short.\n" + ABORT, 20, ""},
        {"compressed", {piece({info(1, 0, 0, 1), b, c})},
         "The file is compressed - I can't uncompress it.\n" + ABORT, 20, ""},
        {"first_unit_number_1", {piece({info(2, 1), b, c})}, "This is NOT the first chunk\n" + ABORT, 20, ""},
        // A later piece that says neither its unit nor its place, as a copy
        // of the first piece in a later slot: joined, never clean.
        {"later_unit_number_0", {plain_piece(2, 0, "x", DATA), plain_piece(2, 0, "x", MORE)},
         "Warning: unit 2 does not say where it belongs\n", 5, DATA + MORE},
        {"copy_of_the_first_piece", {plain_piece(2, 0, "x", DATA), plain_piece(2, 0, "x", DATA)},
         "Warning: unit 2 does not say where it belongs\n", 5, DATA + DATA},
        {"later_piece_out_of_place", {plain_piece(2, 0, "x", DATA), piece({info_at(2, 1, 99), body(MORE), chks(MORE)})},
         "Units are out of order\n" + ABORT, 20, DATA},
        {"later_unit_0_with_a_wrong_place", {plain_piece(2, 0, "x", DATA), piece({info_at(2, 0, 99), body(MORE)})},
         "Units are out of order\n" + ABORT, 20, DATA},
        {"foreign_by_name", {plain_piece(2, 0, "x", DATA), plain_piece(2, 1, "y", MORE)},
         "Unit 2 belongs to another set\n" + ABORT, 20, DATA},
        {"foreign_by_count", {plain_piece(2, 0, "x", DATA), plain_piece(3, 1, "x", MORE)},
         "Unit 2 belongs to another set\n" + ABORT, 20, DATA},
        {"later_piece_without_a_name", {plain_piece(2, 0, "x", DATA), piece({info(2, 1), body(MORE)})}, "", 0,
         DATA + MORE},
        {"units_out_of_order",
         {plain_piece(3, 0, "x", DATA), plain_piece(3, 2, "x", MORE), plain_piece(3, 2, "x", MORE)},
         "Units are out of order\n" + ABORT, 20, DATA},
        {"compression_in_later_unit", {plain_piece(2, 0, "x", DATA), piece({info(2, 1, 0, 1), body(MORE)})}, "", 0,
         DATA + MORE},
        {"repeated_chunks", {piece({i1, info(5, 3), n, b, body(MORE), c, {"CHKS", "12345678"}})},
         "Warning: Multitple info chunks in unit 1\nWarning: Multitple data chunks in unit 1\n"
         "Warning: Multitple chks chunks in unit 1\n",
         0, DATA},
        {"chks_before_body", {piece({i1, chks(MORE), b})}, "Unit 1 has incorrect check sum\n", 5, DATA},
        {"chks_8_bytes", {piece({i1, b, {"CHKS", "12345678"}})}, "Bad CHKS chunk - corrupt file.\n" + ABORT, 20, DATA},
        {"unknown_chunk", {piece({i1, {"ANNO", "12345"}, b, c})},
         "Skipping unknownd chunk 'ANNO' length of 5 bytes\n", 0, DATA},
        // Steps of 2^31 bytes or more would move past the end of the piece.
        {"unknown_chunk_of_2_gib", {piece({i1, {"ANNO", "", 0x80000000u}, b, c}, 0x7FFFFFF0)},
         "Skipping unknownd chunk 'ANNO' length of 2147483648 bytes\n" + TOO_SHORT + ABORT, 20, ""},
        {"unknown_chunk_wrapping_the_walk", {piece({i1, {"ANNO", "", 0xFFFFFFF8u}, b, c}, 0x7FFFFFF0)},
         "Skipping unknownd chunk 'ANNO' length of 4294967288 bytes\n" + TOO_SHORT + ABORT, 20, ""},
        {"unknown_id_of_control_bytes", {piece({i1, {"\x1b[2J", "12"}, b, c})},
         "Skipping unknownd chunk '?[2J' length of 2 bytes\n", 0, DATA},
        {"unknown_id_of_high_bytes", {piece({i1, {"\x7f\x80\xff ", ""}, b, c})},
         "Skipping unknownd chunk '??? ' length of 0 bytes\n", 0, DATA},
        {"flipped_byte", {piece({i1, body(flipped(DATA)), c})}, "Unit 1 has incorrect check sum\n", 5,
         flipped(DATA)},
        {"mismatch_names_info_unit", {plain_piece(2, 0, "x", DATA), piece({info(2, 0), body(MORE), c})},
         "Warning: unit 2 does not say where it belongs\nUnit 1 has incorrect check sum\n", 5, DATA + MORE},
        {"no_chks", {piece({i1, b})}, "", 0, DATA},
        {"no_body_chks_0", {piece({i1, chks("")})}, "", 0, ""},
        {"empty_body", {piece({i1, body(""), chks("")})}, "", 0, ""},
        {"body_before_info", {piece({b, i1, c})}, "BODY chunk appears before INFO chunk\n" + ABORT, 20, ""},
        // A first piece without INFO brings no set, whatever its FORM length says.
        {"form_length_4", {piece({i1, b, c}, 4)}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"form_length_0", {piece({i1, b, c}, 0)}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"form_length_top_bit", {piece({i1, b, c}, 0x80000004u)}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"first_piece_without_info", {piece({name("x"), chks("")})}, "Not a kerfa file.\n" + ABORT, 20, ""},
        {"later_form_length_4_counts_as_joined", {plain_piece(2, 0, "x", DATA), piece({info(2, 1)}, 4)}, "", 0,
         DATA},
        {"form_length_with_pads", {piece({i1, name("odd"), b, c}, 4 + 36 + 12 + 14 + 12)}, "", 0, DATA},
        {"cut_after_body", {piece({i1, b, c}).substr(0, 12 + 36 + 14)}, TOO_SHORT + ABORT, 20, DATA},
        {"cut_inside_chks", {piece({i1, b, c}).substr(0, 12 + 36 + 14 + 10)}, TOO_SHORT + ABORT, 20, DATA},
        {"cut_inside_chks_header", {piece({i1, b, c}).substr(0, 12 + 36 + 14 + 4)}, TOO_SHORT + ABORT, 20, DATA},
        {"cut_inside_info_header", {piece({i1, b, c}).substr(0, 12 + 5)}, TOO_SHORT + ABORT, 20, ""},
        {"cut_inside_end_marker", {piece({i1, b, end_marker(1)}).substr(0, 12 + 36 + 14 + 8 + 2)},
         TOO_SHORT + ABORT, 20, DATA},
        {"cut_inside_skipped_data", {piece({i1, {"ANNO", "12345678"}, b, c}).substr(0, 12 + 36 + 8 + 3)},
         "Skipping unknownd chunk 'ANNO' length of 8 bytes\n" + TOO_SHORT + ABORT, 20, ""},
        // A second piece cut to 48 bytes, right after its INFO chunk.
        {"second_piece_cut_at_48", {plain_piece(2, 0, "s", DATA), plain_piece(2, 1, "s", MORE).substr(0, 48)},
         TOO_SHORT + ABORT, 20, DATA},
        {"name_length_flipped", {piece({i1, {"NAME", "x", 0x01000001}, b, c})}, TOO_SHORT + ABORT, 20, ""},
        {"info_length_flipped", {piece({{"INFO", i1.data, 28 + 0x100}, b, c})}, TOO_SHORT + ABORT, 20, ""},
        {"form_length_counting_one_pad", {piece({i1, name("odd"), b, c}, 4 + 36 + 12 + 14 + 12 - 1)}, "", 0, DATA},
        {"cut_inside_body", {piece({i1, b, c}).substr(0, 12 + 36 + 10)},
         "Unexpected End Of File - file is too short.\n" + ABORT, 20, ""},
        {"end_marker_stops", {plain_piece(3, 0, "x", DATA), piece({info(3, 1), end_marker(1), body(MORE)})}, "", 0,
         DATA + MORE},
        {"end_marker_0_goes_on", {piece({info(2, 0), end_marker(0), b}), plain_piece(2, 1, "x", MORE)}, "", 0,
         DATA + MORE},
        {"end_marker_bad_length", {piece({i1, {"EOF ", "\1\1"}, b, c})}, "Bad EOF chunk - ignored.\n", 0, DATA},
        // Pieces of another set: a later total size or time stamp of its own.
        {"foreign_by_size", {set_piece(11, 0, 0, DATA), set_piece(99, 0, 1, MORE)},
         "Unit 2 belongs to another set\n" + ABORT, 20, DATA},
        {"foreign_by_time_stamp", {set_piece(11, 1000, 0, DATA), set_piece(11, 2000, 1, MORE)},
         "Unit 2 belongs to another set\n" + ABORT, 20, DATA},
        {"later_zeros_belong", {set_piece(11, 1000, 0, DATA), set_piece(0, 0, 1, MORE)}, "", 0, DATA + MORE},
        {"order_checked_first", {set_piece(11, 0, 0, DATA), set_piece(99, 0, 2, MORE)},
         "Units are out of order\n" + ABORT, 20, DATA},
        {"size_differs", {set_piece(12, 0, 0, DATA), set_piece(12, 0, 1, MORE)},
         "Warning: the joined file holds 11 bytes, the pieces announce 12\n", 5, DATA + MORE},
        {"size_differs_after_end_marker", {piece({info_of(12, 3, 0), b, end_marker(1)})},
         "Warning: the joined file holds 5 bytes, the pieces announce 12\n", 5, DATA},
        // The longer INFO: the 64-bit sizes count, in every check.
        {"wide_sizes_join", {wide_piece(11, 2, 0, 0, DATA), wide_piece(11, 2, 1, 5, MORE)}, "", 0, DATA + MORE},
        {"wide_foreign_by_size", {wide_piece(11, 2, 0, 0, DATA), wide_piece(12, 2, 1, 5, MORE)},
         "Unit 2 belongs to another set\n" + ABORT, 20, DATA},
        {"wide_size_beyond_32_bits", {wide_piece((1ull << 32) + 11, 2, 0, 0, DATA), wide_piece((1ull << 32) + 11, 2, 1, 5, MORE)},
         "Warning: the joined file holds 11 bytes, the pieces announce 4294967307\n", 5, DATA + MORE},
        {"count_0_until_marker",
         {piece({info(0, 0), b}), piece({info(0, 1), body(MORE)}), piece({info(0, 2), body(DATA), end_marker(7)}),
          plain_piece(1, 3, "x", MORE)},
         "", 0, DATA + MORE + DATA},
    };
}

class PieceChecks : public JoinTest, public ::testing::WithParamInterface<check_case> {};

TEST_P(PieceChecks, Joins)
{
    const check_case &row = GetParam();
    std::vector<std::string> pieces = placed(row.pieces);
    for (size_t i = 0; i < pieces.size(); i++)
        write("base.00" + std::to_string(i + 1), pieces[i]);
    run_result result = mendra({"base", "out"});
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.status, row.status);
    if (row.status == 20)
        EXPECT_FALSE(exists("out")) << "a failed join leaves no file";
    else
        EXPECT_EQ(read("out"), row.joined);
}

INSTANTIATE_TEST_SUITE_P(Table, PieceChecks, ::testing::ValuesIn(check_cases()),
                         [](const auto &row) { return std::string(row.param.name); });

// A BODY block that the end of the file cuts short is not written; the whole
// blocks before it stay in the output.
TEST_F(JoinTest, TruncatedBodyLeavesNoFile)
{
    std::string data(50000, 'q');
    write("base.001", piece({info(1, 0), body(data)}).substr(0, 12 + 36 + 8 + 40000));
    run_result result = mendra({"base", "out"});
    EXPECT_EQ(result.out, "Unexpected End Of File - file is too short.\n" + ABORT);
    EXPECT_EQ(result.status, 20);
    EXPECT_FALSE(exists("out"));
}

// A full disk: the short write is reported with the system's text and fails the join.
TEST_F(JoinTest, OutputErrorFailsTheJoin)
{
    write("base.001", plain_piece(1, 0, "x", DATA));
    run_result result = mendra({"base", "/dev/full"});
    EXPECT_EQ(result.out, "Output error: No space left on device\n" + ABORT);
    EXPECT_EQ(result.status, 20);
}

// A count of 0 with no end marker goes on until a piece is missing.
TEST_F(JoinTest, CountZeroRunsToTheMissingPiece)
{
    std::vector<std::string> set = placed({piece({info(0, 0), body(DATA)}), piece({info(0, 1), body(MORE)})});
    write("base.001", set[0]);
    write("base.002", set[1]);
    run_result result = mendra({"base", "out"});
    EXPECT_EQ(result.out, "Please insert disk to read 'base.003' from.\n"
                          "Press <return> to continue, or <A><return> to abort.\n"
                          "Could not open file 'base.003' for input\n" + ABORT);
    EXPECT_EQ(result.status, 20);
    EXPECT_FALSE(exists("out"));
}

} // namespace

// The damaged sets that both joiners share, through mendra.
class DamagedSets : public JoinTest, public ::testing::WithParamInterface<damaged_set> {
protected:
    // Writes the row's pieces and runs mendra with args, reads failing
    // where the row says.
    run_result mendra_on_row(const std::vector<std::string> &args)
    {
        const damaged_set &row = GetParam();
        for (size_t i = 0; i < row.pieces.size(); i++)
            write("base.00" + std::to_string(i + 1), row.pieces[i]);
        if (row.read_error_at)
            setenv(READ_ERROR_SEAM, row.read_error_at, 1);
        run_result result = mendra(args);
        unsetenv(READ_ERROR_SEAM);
        return result;
    }
};

TEST_P(DamagedSets, Mendra)
{
    const damaged_set &row = GetParam();
    run_result result = mendra_on_row({"base", "out"});
    std::string out;
    for (const std::string &text : row.texts)
        out += text;
    EXPECT_EQ(result.out, out);
    EXPECT_EQ(result.status, row.status);
    if (row.status == 20)
        EXPECT_FALSE(exists("out")) << "a failed join leaves no file";
    else
        EXPECT_TRUE(read("out") == row.joined);
}

// The same sets through mendra --test: every report of the join comes on a
// line of its own after the piece file's name, the test does not abort, and
// it ends with the join's status, writing nothing.
TEST_P(DamagedSets, MendraTest)
{
    const damaged_set &row = GetParam();
    run_result result = mendra_on_row({"--test", "base"});
    for (const std::string &text : row.texts) {
        if (text == "Join aborted.\n")
            continue;
        size_t at = result.out.find(": " + text);
        ASSERT_NE(at, std::string::npos) << result.out;
        size_t line = result.out.rfind('\n', at);
        std::string piece = result.out.substr(line == std::string::npos ? 0 : line + 1, 8);
        EXPECT_TRUE(piece.rfind("base.00", 0) == 0) << result.out;
    }
    EXPECT_EQ(result.out.find("Join aborted."), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Pieces found: 3 of 3\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.status, row.status);
    EXPECT_FALSE(exists("out"));
}

INSTANTIATE_TEST_SUITE_P(Shared, DamagedSets, ::testing::ValuesIn(damaged_sets()),
                         [](const auto &row) { return row.param.name; });

// Large pieces are read straight into the output's block, small ones from
// blocks read ahead; the checks must not tell the two apart. A piece of many
// blocks (its data from byte 66 on) and a small one, each damaged well past
// the first block.
struct large_case {
    const char *name;
    std::string first;       // base.001; base.002 is the small piece
    const char *read_error_at;
    std::string out;
    int status;
    std::string joined;  // of a failed join: the most that may have been written
};

void PrintTo(const large_case &row, std::ostream *os)
{
    *os << row.name;
}

const std::string LARGE = content(1500001);
const std::string SMALL = content(1001);

std::vector<large_case> large_cases()
{
    const uint32_t total = (uint32_t)(LARGE.size() + SMALL.size());
    const std::string first = set_piece(total, 0, 0, LARGE);
    std::string flipped = first;
    flipped[66 + 1400000] ^= 1;
    const std::string input_error = "Input error: " + std::string(std::strerror(EIO)) + "\n";
    return {
        {"whole", first, nullptr, "", 0, LARGE + SMALL},
        {"cut_in_the_data", first.substr(0, 66 + 1200000), nullptr, TOO_SHORT + ABORT, 20,
         LARGE.substr(0, 1200000)},
        {"cut_in_the_chks_chunk", first.substr(0, first.size() - 2), nullptr, TOO_SHORT + ABORT, 20, LARGE},
        {"read_error_in_the_data", first, "1100066", input_error + ABORT, 20, LARGE.substr(0, 1100000)},
        {"flipped_byte", flipped, nullptr, "Unit 1 has incorrect check sum\n", 5,
         flipped.substr(66, LARGE.size()) + SMALL},
    };
}

class LargePieces : public JoinTest, public ::testing::WithParamInterface<large_case> {};

TEST_P(LargePieces, Join)
{
    const large_case &row = GetParam();
    const uint32_t total = (uint32_t)(LARGE.size() + SMALL.size());
    write("base.001", row.first);
    write("base.002", placed({set_piece(total, 0, 0, LARGE), set_piece(total, 0, 1, SMALL)})[1]);
    if (row.read_error_at)
        setenv(READ_ERROR_SEAM, row.read_error_at, 1);
    run_result result = mendra({"base", "out"});
    unsetenv(READ_ERROR_SEAM);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.status, row.status);
    // A failed join leaves no file.
    if (row.status == 20)
        EXPECT_FALSE(exists("out"));
    else
        EXPECT_TRUE(read("out") == row.joined);
}

INSTANTIATE_TEST_SUITE_P(Table, LargePieces, ::testing::ValuesIn(large_cases()),
                         [](const auto &row) { return std::string(row.param.name); });

// An output that is no regular file takes the data as it comes: a pipe, which
// has no pages, and /dev/null.
TEST_F(JoinTest, OutputsThatAreNoFiles)
{
    const uint32_t total = (uint32_t)(LARGE.size() + SMALL.size());
    std::vector<std::string> set = placed({set_piece(total, 0, 0, LARGE), set_piece(total, 0, 1, SMALL)});
    write("base.001", set[0]);
    write("base.002", set[1]);
    EXPECT_EQ(mendra({"base", "/dev/null"}).status, 0);

    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    std::string piped;
    std::thread reader([&] {
        std::ifstream in(path("pipe"), std::ios::binary);
        piped.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    });
    run_result result = mendra({"base", path("pipe")});
    reader.join();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(piped == LARGE + SMALL);
}
