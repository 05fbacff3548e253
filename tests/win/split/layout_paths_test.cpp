// The shell's pure arithmetic and string work: the fixed-font layout in
// 16-bit steps (metrics with odd values, where the order of multiplying and
// dividing shows), the progress totals brought into 16 bits, make_path and
// strip_extension.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/shell/layout.h"
#include "win/shell/shell.h"

namespace {

// cw 7, ch 13, SM_CXVSCROLL 17: y0 = (3·13)/2 = 19.
constexpr int16_t CW = 7, CH = 13, VSCROLL = 17;

// Each division truncates, so the expected values fix where it happens. ROLE_CHUNK has y = 19 + 65
// / 2 = 19 + 32 = 51; halving ch first would give 19 + 5·6 = 49.
TEST(Layout, ControlsFollowTheTable)
{
    struct row {
        control_role role;
        place expected;
    } rows[] = {
        {ROLE_IN_LIST, {7, 123, 108, 130}},
        {ROLE_IN_NAME, {84, 26, 140, 19}},    // y0 + ch − ch/2
        {ROLE_OUT_LIST, {259, 123, 108, 130}},
        {ROLE_OUT_NAME, {238, 26, 140, 19}},
        {ROLE_CHUNK, {84, 51, 140, 19}},      // y0 + (5·ch)/2
        {ROLE_ACCEPT, {7, 266, 63, 22}},      // (7·ch)/4, not 7·(ch/4)
        {ROLE_CANCEL, {304, 266, 63, 22}},    // (87·cw)/2
        {ROLE_OUT_DIR, {259, 103, 140, 13}},  // y0 + (13·ch)/2
        {ROLE_IN_DIR, {105, 103, 140, 13}},
    };
    for (const row &r : rows) {
        place got = control_place(r.role, CW, CH, VSCROLL);
        // The comparisons below do not name their row, so the trace adds the role's number to a
        // failure.
        SCOPED_TRACE(r.role);
        EXPECT_EQ(got.x, r.expected.x);
        EXPECT_EQ(got.y, r.expected.y);
        EXPECT_EQ(got.width, r.expected.width);
        EXPECT_EQ(got.height, r.expected.height);
    }
}

// The size and count lines are one ch apart, 77 + 13 = 90, and each value shares the y of its
// label. A change to one line's position has to move its value too.
TEST(Layout, LabelsFollowTheTable)
{
    struct row {
        label_role role;
        int16_t x, y;
    } rows[] = {
        {LABEL_LEFT_HEADING, 84, 6},   {LABEL_RIGHT_HEADING, 238, 6}, {LABEL_DIRECTORY, 7, 103},
        {LABEL_FILE_NAME, 7, 28},      {LABEL_CHUNK, 7, 54},          {LABEL_SIZE, 7, 77},
        {LABEL_COUNT, 7, 90},          {LABEL_SIZE_VALUE, 105, 77},   {LABEL_COUNT_VALUE, 105, 90},
    };
    for (const row &r : rows) {
        point16 got = label_point(r.role, CW, CH);
        SCOPED_TRACE(r.role);
        EXPECT_EQ(got.x, r.x);
        EXPECT_EQ(got.y, r.y);
    }
}

TEST(Layout, WindowsAndTheBar)
{
    point16 size = main_window_size(CW, CH);
    EXPECT_EQ(size.x, 420);
    EXPECT_EQ(size.y, 344);
    // The area is two text lines high, 2·13 = 26, and spans y 77 to 103. It therefore covers both
    // value labels, which start at x 105, and ends where the directory line begins.
    place info = info_area(CW, CH);
    EXPECT_EQ(info.x, 98);
    EXPECT_EQ(info.y, 77);
    EXPECT_EQ(info.width, 105);
    EXPECT_EQ(info.height, 26);

    // The progress window is centred in the size given: (420 − 175) / 2 = 122 and (344 − 104) / 2
    // = 120, both rounded down.
    place progress = progress_place(420, 344, CW, CH);
    EXPECT_EQ(progress.x, 122);
    EXPECT_EQ(progress.y, 120);
    EXPECT_EQ(progress.width, 175);
    EXPECT_EQ(progress.height, 104);
    EXPECT_EQ(progress_button(0, CW, CH).x, 7);
    EXPECT_EQ(progress_button(1, CW, CH).x, 103); // (59·cw)/4
    EXPECT_EQ(progress_button(1, CW, CH).y, 71);

    // The bar keeps a margin of one cw on either side: 169 − 2·7 = 155.
    place bar = progress_bar(169, 98, CW, CH);
    EXPECT_EQ(bar.x, 7);
    EXPECT_EQ(bar.y, 39);
    EXPECT_EQ(bar.width, 155);
    EXPECT_EQ(bar.height, 19);
}

TEST(Layout, BarExtentIsFormedIn32Bits)
{
    // The first argument is a percentage: 70·155 = 10850, divided by 100 gives 108. Dividing 70 by
    // 100 first would give 0.
    EXPECT_EQ(bar_extent(70, 155), 108);
    EXPECT_EQ(bar_extent(100, 155), 155);
    EXPECT_EQ(bar_extent(0, 155), 0);
    // 100 × 30000 overflows 16 bits; the extent must not.
    EXPECT_EQ(bar_extent(100, 30000), 30000);
}

// Totals up to 32767 pass unchanged. Above that the total becomes 32767 and done shrinks in
// proportion, rounded down: 65536·32767 / 100000 = 21474. The last row's product,
// 0xFFFFFFFF·32767, does not fit in 32 bits.
TEST(Progress, TotalsBeyondSixteenBitsAreScaledWithTheirDone)
{
    struct row {
        uint32_t done, total, sent_done, sent_total;
    } rows[] = {
        {1, 3, 1, 3},
        {32767, 32767, 32767, 32767},
        // The 65536th of 100000 pieces: unscaled, wParam would wrap to 0.
        {65536, 100000, 21474, 32767},
        {100000, 100000, 32767, 32767},
        {1, 0xFFFFFFFFu, 0, 32767},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 32767, 32767},
    };
    for (const row &r : rows) {
        uint32_t done = r.done, total = r.total;
        // Both arguments are changed in place, so the row is copied first and keeps its original
        // values for the failure text.
        scale_progress(&done, &total);
        EXPECT_EQ(done, r.sent_done) << r.done << " of " << r.total;
        EXPECT_EQ(total, r.sent_total) << r.done << " of " << r.total;
    }
}

// A backslash is added only when the directory ends in neither a backslash nor a colon. D:
// followed by X.1 must stay D:X.1, relative to that drive's current directory, since a backslash
// would make it a path from the root. A wildcard in either part makes the result 1, and the path
// is still written in full.
TEST(Paths, MakePath)
{
    struct row {
        const char *directory, *name, *expected;
        int wildcard;
    } rows[] = {
        {"C:\\", "A.TXT", "C:\\A.TXT", 0},
        {"C:\\SUB", "A.TXT", "C:\\SUB\\A.TXT", 0},
        {"D:", "X.1", "D:X.1", 0},
        {"C:\\SUB", "*.001", "C:\\SUB\\*.001", 1},
        {"C:\\SUB", "A?.TXT", "C:\\SUB\\A?.TXT", 1},
        {"C:\\S*B", "A.TXT", "C:\\S*B\\A.TXT", 1},
    };
    for (const row &r : rows) {
        char path[PATH_ROOM];
        EXPECT_EQ(make_path(r.directory, r.name, path), r.wildcard) << r.expected;
        EXPECT_STREQ(path, r.expected);
    }
}

TEST(Paths, MakePathHoldsTheLongestPanesWhole)
{
    // Three characters of root and DIR_ROOM − 4 more fill a directory buffer except for its
    // terminator. With the separator and NAME_ROOM − 1 name characters the path has DIR_ROOM +
    // NAME_ROOM − 1, so the last check also ties PATH_ROOM to the sum of the two.
    std::string directory = "C:\\" + std::string(DIR_ROOM - 4, 'D');
    std::string name(NAME_ROOM - 1, 'N');
    std::vector<char> path(PATH_ROOM);
    EXPECT_EQ(make_path(directory.c_str(), name.c_str(), path.data()), 0);
    EXPECT_EQ(std::string(path.data()), directory + "\\" + name);
    EXPECT_EQ(std::strlen(path.data()), PATH_ROOM - 1);
}

// Every byte one unit wide, so the expected texts can be counted.
int bytes_wide(const char *, int length)
{
    return length;
}

// Several rows fit exactly, so an error of one byte shows: C:\...\PROJECTS-2024 is 6 + 14 = 20
// bytes. When even the last directory is too wide its tail is kept, cut between characters: in the
// last row two 3-byte characters fill the 6 bytes left of 12.
TEST(Paths, ShortenDirKeepsTheRootAndTheLastDirectories)
{
    struct row {
        const char *dir;
        int width;
        const char *shown;
    } rows[] = {
        {"C:\\", 20, "C:\\"},
        {"C:\\TMP\\PROJECTS", 20, "C:\\TMP\\PROJECTS"},                       // fits
        {"C:\\TMP\\H2-QA\\PROJECTS-2024", 20, "C:\\...\\PROJECTS-2024"},    // the last whole
        {"C:\\A\\B\\C\\D\\E\\F\\G\\H\\I\\J", 16, "C:\\...\\F\\G\\H\\I\\J"},         // as many as fit
        {"C:\\TMP\\PROJECTS-2024-ALPHA-RELEASE", 20, "C:\\...-ALPHA-RELEASE"}, // the last alone too wide
        {"C:\\D\\R\xc3\xa9SUM\xc3\xa9S-\xeb\x8d\xb0\xec\x9d\xb4\xed\x84\xb0", 12, "C:\\...\xec\x9d\xb4\xed\x84\xb0"}, // whole characters
    };
    for (const row &r : rows) {
        char shown[DIR_ROOM];
        shorten_dir(r.dir, r.width, bytes_wide, shown);
        EXPECT_STREQ(shown, r.shown) << r.dir;
        // 6 is the length of C:\..., which every shortened row keeps. The widths here are all
        // larger, so the limit in force is the width itself.
        EXPECT_LE((int)std::strlen(shown), std::max(r.width, 6)) << r.dir;
    }
}

TEST(Paths, StripExtension)
{
    struct row {
        const char *name, *expected;
    } rows[] = {
        {"C:\\OUT\\DATA.001", "C:\\OUT\\DATA"},
        {"C:\\OUT\\DATA", "C:\\OUT\\DATA"},
        {"C:\\OUT.DIR\\DATA", "C:\\OUT.DIR\\DATA"}, // a dot in a directory stays
        {"C:\\OUT\\A.B.C", "C:\\OUT\\A.B"},
        {"D:DATA.X", "D:DATA"},
        {"D:DATA", "D:DATA"},
        {"C:\\OUT\\DATA.", "C:\\OUT\\DATA"},
        {"", ""},
    };
    for (const row &r : rows) {
        char name[PATH_ROOM];
        // strip_extension shortens the text in place, so the literal is copied into a writable
        // buffer.
        std::strcpy(name, r.name);
        strip_extension(name);
        EXPECT_STREQ(name, r.expected) << r.name;
    }
}

} // namespace
