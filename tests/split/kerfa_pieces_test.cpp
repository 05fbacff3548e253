// The pieces kerfa writes, byte for byte: small sets against hand-written hex,
// larger sets against the field-by-field layout, and inputs past 2 GiB and at
// the 4 GiB limit of the format, made sparse so no test reads gigabytes of disk.
#include <algorithm>
#include <random>
#include <unistd.h>

#include "tests/split/kerfa_support.h"

namespace {

using namespace kerfa_test;
namespace fs = std::filesystem;
using test_files::noise;

const std::string FOX = "The quick brown fox jumps over a lazy dog"; // 41 bytes

std::vector<std::string> files_in(const temp_dir &dir)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

struct hex_case {
    const char *name;
    const char *input;
    fs::perms mode;
    const char *chunksize;
    const char *piece;
    const char *hex;
};

// Time stamp 2F 5A 3C 1E; D = 16 for both names with chunksize 100.
const hex_case HEX_CASES[] = {
    {"8-character name, first piece", "abcdefgh", fs::perms(0644), "100", "p.001", R"(
        46 4F 52 4D  00 00 00 58  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 00  00 00 00 00
          2F 5A 3C 1E  00 00 00 00  00 00 00 00
        4E 41 4D 45  00 00 00 08  61 62 63 64 65 66 67 68
        42 4F 44 59  00 00 00 10
          54 68 65 20 71 75 69 63 6B 20 62 72 6F 77 6E 20
        43 48 4B 53  00 00 00 04  00 00 05 C6)"},
    {"8-character name, middle piece", "abcdefgh", fs::perms(0644), "100", "p.002", R"(
        46 4F 52 4D  00 00 00 58  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 10  00 00 00 01
          2F 5A 3C 1E  00 00 00 00  00 00 00 00
        4E 41 4D 45  00 00 00 08  61 62 63 64 65 66 67 68
        42 4F 44 59  00 00 00 10
          66 6F 78 20 6A 75 6D 70 73 20 6F 76 65 72 20 61
        43 48 4B 53  00 00 00 04  00 00 05 F9)"},
    {"8-character name, last piece with odd data and its pad", "abcdefgh", fs::perms(0644), "100", "p.003", R"(
        46 4F 52 4D  00 00 00 51  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 20  00 00 00 02
          2F 5A 3C 1E  00 00 00 00  00 00 00 00
        4E 41 4D 45  00 00 00 08  61 62 63 64 65 66 67 68
        42 4F 44 59  00 00 00 09
          20 6C 61 7A 79 20 64 6F 67  00
        43 48 4B 53  00 00 00 04  00 00 03 3A)"},
    {"7-character name: a pad byte after the name", "abcdefg", fs::perms(0644), "100", "p.001", R"(
        46 4F 52 4D  00 00 00 58  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 00  00 00 00 00
          2F 5A 3C 1E  00 00 00 00  00 00 00 00
        4E 41 4D 45  00 00 00 07  61 62 63 64 65 66 67  00
        42 4F 44 59  00 00 00 10
          54 68 65 20 71 75 69 63 6B 20 62 72 6F 77 6E 20
        43 48 4B 53  00 00 00 04  00 00 05 C6)"},
    {"7-character name, last piece: both pad bytes", "abcdefg", fs::perms(0644), "100", "p.003", R"(
        46 4F 52 4D  00 00 00 51  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 20  00 00 00 02
          2F 5A 3C 1E  00 00 00 00  00 00 00 00
        4E 41 4D 45  00 00 00 07  61 62 63 64 65 66 67  00
        42 4F 44 59  00 00 00 09
          20 6C 61 7A 79 20 64 6F 67  00
        43 48 4B 53  00 00 00 04  00 00 03 3A)"},
    {"a read-only input carries protection bit 4", "abcdefgh", fs::perms(0444), "100", "p.001", R"(
        46 4F 52 4D  00 00 00 58  4B 52 46 41
        49 4E 46 4F  00 00 00 1C
          00 00 00 29  00 00 00 03  00 00 00 00  00 00 00 00
          2F 5A 3C 1E  00 00 00 04  00 00 00 00
        4E 41 4D 45  00 00 00 08  61 62 63 64 65 66 67 68
        42 4F 44 59  00 00 00 10
          54 68 65 20 71 75 69 63 6B 20 62 72 6F 77 6E 20
        43 48 4B 53  00 00 00 04  00 00 05 C6)"},
};

TEST(KerfaPieces, HandWrittenFixtures)
{
    for (const hex_case &c : HEX_CASES) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        make_input(dir / c.input, text_bytes(FOX));
        fs::permissions(dir / c.input, c.mode);
        test_process::result r = run_kerfa(dir, {c.input, "p", c.chunksize});
        EXPECT_EQ(sizes(41, 3), r.out);
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(test_files::hex(c.hex), test_files::read_file(dir / c.piece));
    }
}

struct set_case {
    const char *name;
    const char *input;
    size_t length;
    const char *chunksize;
    uint32_t data_per_piece;
    std::vector<size_t> piece_sizes;
};

const set_case SET_CASES[] = {
    {"8-character name, chunksize 1000: D = 916", "bigfile8", 2000, "1000", 916, {1000, 1000, 252}},
    // The one row of the rule that an odd chunk size loses its lowest bit.
    {"chunksize 1001 gives the same pieces", "bigfile8", 2000, "1001", 916, {1000, 1000, 252}},
    {"7-character name: D = 916 again", "bigfil7", 2000, "1000", 916, {1000, 1000, 252}},
    {"a multiple of D: the last piece is full", "bigfile8", 1832, "1000", 916, {1000, 1000}},
    {"one byte more: a piece of 1 byte and its pad", "bigfile8", 1833, "1000", 916, {1000, 1000, 86}},
    {"7-character name, 1 byte left", "bigfil7", 1833, "1000", 916, {1000, 1000, 86}},
    {"one piece smaller than D", "bigfile8", 500, "1000", 916, {584}},
    {"D larger than the transfer buffer", "bigfile8", 100000, "70000", 69916, {70000, 30168}},
    {"pieces of two write blocks and more, the last odd", "bigfile8", 5000001, "2100001", 2099916,
     {2100000, 2100000, 800254}},
    {"D of exactly one write block", "bigfile8", 2097155, "1048660", 1048576, {1048660, 1048660, 88}},
};

// Every set of the table, piece by piece.
void check_sets()
{
    for (const set_case &c : SET_CASES) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        bytes data = noise(c.length, (unsigned)c.length);
        make_input(dir / c.input, data);
        // Old files of the pieces' names, one longer, one shorter and one
        // as long as its piece: each piece replaces its file exactly.
        test_files::write_file(dir / "part.001", bytes(c.piece_sizes[0] + 5000, 'J'));
        if (c.piece_sizes.size() > 1)
            test_files::write_file(dir / "part.002", bytes(10, 'J'));
        if (c.piece_sizes.size() > 2)
            test_files::write_file(dir / "part.003", bytes(c.piece_sizes[2], 'J'));
        test_process::result r = run_kerfa(dir, {c.input, "part", c.chunksize});
        EXPECT_EQ(sizes(c.length, c.piece_sizes.size()), r.out);
        EXPECT_EQ(0, r.status);
        auto expected = expected_set(c.input, data, "part", c.data_per_piece);
        ASSERT_EQ(c.piece_sizes.size(), expected.size());
        std::vector<std::string> names = {c.input};
        for (size_t i = 0; i < expected.size(); i++) {
            names.push_back(expected[i].first);
            bytes got = test_files::read_file(dir / expected[i].first);
            EXPECT_EQ(c.piece_sizes[i], got.size()) << expected[i].first;
            EXPECT_TRUE(expected[i].second == got) << expected[i].first << " differs";
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, files_in(dir));
    }
}

TEST(KerfaPieces, Sets)
{
    check_sets();
}


// 1000 pieces and more: the thousandth is p.1000 and carries unit number 999.
TEST(KerfaPieces, ThousandsOfPieces)
{
    temp_dir dir;
    bytes data = noise(2001, 7);
    make_input(dir / "abcdefgh", data);
    test_process::result r = run_kerfa(dir, {"abcdefgh", "p", "86"});
    EXPECT_EQ(sizes(2001, 1001), r.out);
    EXPECT_EQ(0, r.status);
    auto expected = expected_set("abcdefgh", data, "p", 2);
    ASSERT_EQ(1001u, expected.size());
    EXPECT_EQ("p.999", expected[998].first);
    EXPECT_EQ("p.1000", expected[999].first);
    EXPECT_EQ("p.1001", expected[1000].first);
    std::vector<std::string> names = {"abcdefgh"};
    for (const auto &[name, piece] : expected) {
        names.push_back(name);
        ASSERT_TRUE(piece == test_files::read_file(dir / name)) << name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, files_in(dir));
}

// A sparse input of the given size whose last bytes are tail.
void make_sparse(const std::string &path, uint64_t size, const bytes &tail)
{
    make_input(path, {});
    ASSERT_EQ(0, truncate(path.c_str(), (off_t)size));
    if (!tail.empty()) {
        FILE *file = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(nullptr, file);
        ASSERT_EQ(0, fseeko(file, (off_t)(size - tail.size()), SEEK_SET));
        ASSERT_EQ(1u, std::fwrite(tail.data(), tail.size(), 1, file));
        ASSERT_EQ(0, std::fclose(file));
    }
    struct utimbuf times = {TIME_STAMP, TIME_STAMP};
    ASSERT_EQ(0, utime(path.c_str(), &times));
}

// Past 2 GiB: total size, count and data position are unsigned 32-bit. The
// first two pieces go to /dev/null (only the third is looked at), so the run
// reads 2 GiB of holes and writes 1000 bytes.
TEST(KerfaPieces, PastTwoGigabytes)
{
    temp_dir dir;
    const uint32_t d = 1u << 30;
    const uint32_t size = 0x80000000u + 1000;
    bytes tail = noise(1000, 3);
    make_sparse(dir / "big.dat", size, tail);
    fs::create_symlink("/dev/null", dir / "big.001");
    fs::create_symlink("/dev/null", dir / "big.002");
    // D + 76 + 7 + 1 for a 7-character name.
    test_process::result r = run_kerfa(dir, {"big.dat", "big", std::to_string(d + 84)});
    EXPECT_EQ("File size = 2147484648\nNumber of chunks = 3\n", r.out);
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(expected_piece({"big.dat", size, 3, 0x80000000u, 2}, tail), test_files::read_file(dir / "big.003"));
}

// The last piece of the longer INFO, written out by hand: 0 in the 32-bit
// total size and data position, version 1, the 64-bit sizes high word first.
bytes expected_wide_piece(const std::string &name, uint64_t total, uint32_t count, uint64_t position, uint32_t unit,
                          const bytes &data)
{
    uint32_t name_pad = name.size() & 1;
    bytes out = text_bytes("FORM") + be32(84 + (uint32_t)name.size() + name_pad + (uint32_t)data.size()) +
                text_bytes("KRFA") + text_bytes("INFO") + be32(48) + be32(0) + be32(count) + be32(0) + be32(unit) +
                be32(TIME_STAMP) + be32(0) + be32(0) + be32(1) + be32((uint32_t)(total >> 32)) +
                be32((uint32_t)total) + be32((uint32_t)(position >> 32)) + be32((uint32_t)position) +
                text_bytes("NAME") + be32((uint32_t)name.size()) + text_bytes(name);
    return finish_piece(out, name, data);
}

// Below 4 GiB the seven fields (4 GiB - 1 is taken, stopped at the first
// prompt, so nothing is read); from 4 GiB on the longer INFO, whose 20 bytes
// come off every piece's data; pieces beyond a 32-bit count, or no room for
// data beside the longer INFO, are refused before any piece is named.
TEST(KerfaPieces, FourGigabyteLimit)
{
    temp_dir dir;
    make_sparse(dir / "max.dat", 0xFFFFFFFFull, {});
    test_process::result r = run_kerfa(dir, {"max.dat", "p", std::to_string((1u << 30) + 84), "/P"}, {{"", "a\n"}});
    EXPECT_EQ("File size = 4294967295\nNumber of chunks = 4\n" + prompt("p.001") + "User-abort.\n", r.out);
    EXPECT_EQ(20, r.status);

    struct row {
        uint64_t size;
        const char *chunksize;
        std::string out;
    } rows[] = {
        {0x100000000ull, "2000000000", "File size = 4294967296\nNumber of chunks = 3\n" + prompt("p.001") + "User-abort.\n"},
        {0x10000000000ull, "2000000000", "File size = 1099511627776\nNumber of chunks = 550\n" + prompt("p.001") + "User-abort.\n"},
        {0x10000000000ull, "106", "File is too large\n"},
        {0x100000000ull, "104", "Chunksize is too small\n"},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.chunksize);
        make_sparse(dir / "big.dat", c.size, {});
        r = run_kerfa(dir, {"big.dat", "p", c.chunksize, "/P"}, {{"", "a\n"}});
        EXPECT_EQ(c.out, r.out);
        EXPECT_EQ(20, r.status);
    }
    EXPECT_EQ((std::vector<std::string>{"big.dat", "max.dat"}), files_in(dir));
}

// A 6 GiB input in pieces of 1 GiB: the longer INFO in every piece. The first
// six go to /dev/null, so the run reads 6 GiB of holes and writes the last.
TEST(KerfaPieces, SixGigabytes)
{
    temp_dir dir;
    const uint64_t size = (6ull << 30) + 1001;
    bytes tail = noise(1001, 4);
    make_sparse(dir / "big.dat", size, tail);
    for (int n = 1; n <= 6; n++)
        fs::create_symlink("/dev/null", dir / ("big.00" + std::to_string(n)));
    test_process::result r = run_kerfa(dir, {"big.dat", "big", std::to_string(1u << 30)});
    EXPECT_EQ("File size = 6442451945\nNumber of chunks = 7\n", r.out);
    EXPECT_EQ(0, r.status);
    // D = 2^30 - 96 - 8 for a 7-character name.
    const uint64_t d = (1u << 30) - 104;
    uint64_t position = 6 * d;
    bytes last(size - position, 0);
    std::copy(tail.begin(), tail.end(), last.end() - (long)tail.size());
    EXPECT_TRUE(expected_wide_piece("big.dat", size, 7, position, 6, last) == test_files::read_file(dir / "big.007"));
}

} // namespace
