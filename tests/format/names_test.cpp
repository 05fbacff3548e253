// The file-name check and the names of the pieces of a set: which bytes make
// a name bad, with the default set and with another, and piece names of three
// digits and more, refused rather than cut when they do not fit.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "format/piece.h"
#include "format/stuff.h"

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
    {"del\x7F", 0}, // 127 is neither a control character nor 128 and above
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
    {"caf\xC3\xA9", 1},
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
    // Control characters and high bytes are bad whatever the set.
    EXPECT_EQ(1, bad_name("a\tb", ""));
    EXPECT_EQ(1, bad_name("\xA0", ""));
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

} // namespace
