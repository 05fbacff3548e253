// The file-name check and the names of the pieces of a set: which bytes make
// a name bad, with the default set and with another, and piece names of three
// digits and more, refused rather than cut when they do not fit.
#include <climits>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "format/piece.h"
#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

struct name_case {
    const char *name;
    int bad;
};

const name_case NAME_CASES[] = {
    {"", 0},
    {"KERFA.EXE", 0},
    {"a:\\games\\doom.wad", 0},
    {"file name.1", 0},
    {"~$-_!#%&'(){}`.0", 0},
    {"del\x7F", 1},
    {"R\xC3\xA9sum\xC3\xA9 2024.pdf", 0},
    {"\xEB\x8D\xB0\xEC\x9D\xB4\xED\x84\xB0.bin", 0}, // Korean, three bytes a character
    {"\xF0\x9F\x93\xA6", 0},                      // four bytes
    {"\xC2\x80", 0},                                // the smallest two-byte character
    {"\xF4\x8F\xBF\xBF", 0},                      // the largest character
    {"\xC0\xAF", 1},                                // an overlong '/'
    {"\xE0\x80\xAF", 1},                            // overlong in three bytes
    {"\xED\xA0\x80", 1},                            // a surrogate
    {"\xF4\x90\x80\x80", 1},                        // past U+10FFFF
    {"\xF8\x88\x80\x80\x80", 1},                    // five bytes
    {"caf\xC3", 1},                                 // cut at the end
    {"caf\xC3x", 1},                                // cut before an ASCII byte
    {"\xC3\xA9\xA9", 1},                            // a stray continuation byte
    {"\xC3\xA9+", 1},                               // UTF-8, then one of the set
    {"a@b", 1},
    {"a^b", 1},
    {"a\"b", 1},
    {"a/b", 1},
    {"a?b", 1},
    {"a+b", 1},
    {"a=b", 1},
    {"a|b", 1},
    {"a;b", 1},
    {"a,b", 1},
    {"a[b", 1},
    {"a]b", 1},
    {"a*b", 1},
    {"tab\there", 1},
    {"\x1F", 1},
    {"\n", 1},
    {"high\x80", 1},
    {"\xFF", 1},
    {"caf\xC3\xA9", 0},
};

TEST(CheckName, Table)
{
    for (const name_case &c : NAME_CASES)
        EXPECT_EQ(c.bad, check_name(c.name)) << '"' << c.name << '"';
}

TEST(BadName, UsesTheGivenSet)
{
    EXPECT_EQ(0, bad_name("a+b/c", ""));
    EXPECT_EQ(1, bad_name("a+b", "+"));
    EXPECT_EQ(0, bad_name("a+b", "xyz"));
    EXPECT_EQ(1, bad_name("x", "xyz"));
    // Control characters and bytes that form no character are bad whatever the set.
    EXPECT_EQ(1, bad_name("a\tb", ""));
    EXPECT_EQ(1, bad_name("\xA0", ""));
    EXPECT_EQ(0, bad_name("\xC2\xA0", ""));
}

struct piece_name_case {
    const char *base;
    uint32_t number;
    const char *expected;
};

const piece_name_case PIECE_NAMES[] = {
    {"base", 1, "base.001"},
    {"base", 42, "base.042"},
    {"base", 999, "base.999"},
    {"base", 1000, "base.1000"},
    {"base", 12345, "base.12345"},
    {"dir/sub.x/b", 7, "dir/sub.x/b.007"},
    {"", 3, ".003"},
    {"b", 4294967295u, "b.4294967295"},
};

TEST(PieceName, Table)
{
    for (const piece_name_case &c : PIECE_NAMES) {
        // The room every writer and reader gives: the base and the suffix room.
        size_t room = std::strlen(c.base) + PIECE_SUFFIX_ROOM;
        std::string out(room, '\x7F');
        EXPECT_EQ(1, piece_name(out.data(), room, c.base, c.number)) << c.expected;
        EXPECT_STREQ(c.expected, out.c_str());
    }
}

TEST(PieceName, RefusesToCut)
{
    char out[16];
    EXPECT_EQ(1, piece_name(out, 9, "base", 1)); // "base.001" and its zero byte
    EXPECT_EQ(0, piece_name(out, 8, "base", 1));
    EXPECT_EQ(1, piece_name(out, 10, "base", 1000));
    EXPECT_EQ(0, piece_name(out, 9, "base", 1000));
}

// The host's name length: 255 bytes on the file systems the tests run on.
TEST(PieceName, TooLongForTheHost)
{
    test_files::temp_dir dir;
    const std::string at = dir.path().string() + "/";
    const struct {
        std::string base;
        uint32_t number;
        long limit;
    } cases[] = {
        {std::string(251, 'b'), 1, 0},
        {std::string(252, 'b'), 1, 255},
        {at + std::string(251, 'b'), 999, 0},
        {at + std::string(251, 'b'), 1000, 255}, // base.1000 is one byte longer
        {at + std::string(252, 'b'), 1, 255},
        {at + "missing/" + std::string(252, 'b'), 1, NAME_MAX},
        {std::string(300, 'd') + "/b", 1, 0}, // only the last part counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.limit, piece_name_too_long(c.base.c_str(), c.number)) << c.base.size() << " " << c.number;
}

} // namespace
