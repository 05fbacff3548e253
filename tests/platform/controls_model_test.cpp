// The pure models of the edit and list box controls: editing steps on the
// text and caret, sorted insertion and prefix search.
#include <gtest/gtest.h>

#include "platform/win/controls/edit_text.h"
#include "platform/win/controls/list_items.h"

namespace {

// One EditText runs through the whole table, so a row starts from the text, caret and anchor the
// row before left. Moving or adding a row changes what the later ones must expect.
TEST(EditText, StepsChangeTextCaretAndSelection)
{
    enum Op { type, back, del, left, right, home, end, shift_left, shift_home, select };
    struct Step {
        Op op;
        const char *arg;
        bool changed;
        const char *text;
        int caret, anchor;
    };
    // The selection lies between anchor and caret. After shift_left they are 4 and 3, so typing
    // "x" replaces the B and gives ":\AX". The last row types nothing over a full selection, which
    // still deletes it and counts as a change.
    const Step steps[] = {
        {type, "c:\\abc", true, "C:\\ABC", 6, 6},
        {back, nullptr, true, "C:\\AB", 5, 5},
        {home, nullptr, false, "C:\\AB", 0, 0},
        {back, nullptr, false, "C:\\AB", 0, 0},
        {del, nullptr, true, ":\\AB", 0, 0},
        {end, nullptr, false, ":\\AB", 4, 4},
        {del, nullptr, false, ":\\AB", 4, 4},
        {shift_left, nullptr, false, ":\\AB", 3, 4},
        {type, "x", true, ":\\AX", 4, 4},
        {shift_home, nullptr, false, ":\\AX", 0, 4},
        {back, nullptr, true, "", 0, 0},
        {type, "*.txt", true, "*.TXT", 5, 5},
        {left, nullptr, false, "*.TXT", 4, 4},
        {right, nullptr, false, "*.TXT", 5, 5},
        {select, nullptr, false, "*.TXT", 5, 0},
        {type, "", true, "", 0, 0},
    };
    EditText e;
    e.fold = 1;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text);
        // Moves and selection leave this false, so their rows expect no change.
        bool changed = false;
        switch (s.op) {
        case type:
            changed = e.type(s.arg);
            break;
        case back:
            changed = e.backspace();
            break;
        case del:
            changed = e.del();
            break;
        case left:
            e.left(false);
            break;
        case right:
            e.right(false);
            break;
        case home:
            e.home(false);
            break;
        case end:
            e.end(false);
            break;
        case shift_left:
            e.left(true);
            break;
        case shift_home:
            e.home(true);
            break;
        case select:
            // An end of -1 means the end of the text: the caret goes to 5 and the anchor to 0.
            e.select(0, -1);
            break;
        }
        EXPECT_EQ(changed, s.changed);
        EXPECT_EQ(e.text, s.text);
        EXPECT_EQ(e.caret, s.caret);
        EXPECT_EQ(e.anchor, s.anchor);
    }
}

TEST(EditText, LimitStopsTyping)
{
    EditText e;
    e.limit = 3;
    bool full = false;
    // Typing that fits in part reports both: the text changed, and full is set because the d was
    // left out.
    EXPECT_TRUE(e.type("abcd", &full));
    EXPECT_TRUE(full);
    EXPECT_EQ(e.text, "abc");
    EXPECT_FALSE(e.type("x", &full));
    EXPECT_TRUE(full);
    // Never half a character: 데 (three bytes) does not go into the two left.
    e.set("");
    e.limit = 5;
    EXPECT_TRUE(e.type("a\xc3\xa9\xeb\x8d\xb0", &full));
    EXPECT_TRUE(full);
    EXPECT_EQ(e.text, "a\xc3\xa9");
    // set() is not held to the limit: all 21 bytes go in, and the caret goes to the start, not the
    // end.
    e.set("longer than the limit");
    EXPECT_EQ(e.text, "longer than the limit");
    EXPECT_EQ(e.caret, 0);
}

// UTF-8: é is two bytes, 데 three. Every step takes whole characters and
// ES_UPPERCASE folds ASCII letters only.
TEST(EditText, StepsTakeWholeCharacters)
{
    EditText e;
    e.fold = 1;
    EXPECT_TRUE(e.type("r\xc3\xa9sum\xc3\xa9 \xeb\x8d\xb0"));
    EXPECT_EQ(e.text, "R\xc3\xa9SUM\xc3\xa9 \xeb\x8d\xb0");
    // Positions count bytes: 1 + 2 + 3 + 2 + 1 + 3 = 12.
    EXPECT_EQ(e.caret, 12);
    e.left(false);
    EXPECT_EQ(e.caret, 9);
    // Extends over the space, from 9 to 8, so the next backspace removes just that selection. The
    // one after it has no selection and takes both bytes of é, from 8 to 6.
    e.left(true);
    EXPECT_EQ(e.sel_start(), 8);
    EXPECT_TRUE(e.backspace()); // the space
    EXPECT_EQ(e.text, "R\xc3\xa9SUM\xc3\xa9\xeb\x8d\xb0");
    EXPECT_TRUE(e.backspace());
    EXPECT_EQ(e.text, "R\xc3\xa9SUM\xeb\x8d\xb0");
    EXPECT_EQ(e.caret, 6);
    EXPECT_TRUE(e.del());
    EXPECT_EQ(e.text, "R\xc3\xa9SUM");
    e.home(false);
    e.right(false);
    e.right(true);
    EXPECT_EQ(e.caret, 3);
    // The é fills bytes 1 and 2, so 2 moves back to 1, while 5 already starts the M and stays.
    e.select(2, 5); // inside é: from the character's start
    EXPECT_EQ(e.anchor, 1);
    EXPECT_EQ(e.caret, 5);
}

// Copies the items out in list order, so one comparison checks both content and order.
std::vector<std::string> strings(const ListItems &l)
{
    std::vector<std::string> all;
    for (size_t i = 0; i < l.items.size(); i++)
        all.emplace_back(l.items[i]);
    return all;
}

TEST(ListItems, SortedInsertionAndSearch)
{
    ListItems l;
    l.sorted = true;
    for (const char *s : {"beta", "[..]", "Alpha", "[-c-]", "gamma", "alpha2"})
        l.add(s);
    // Order ignores case, and the brackets come before the letters, as in a lower-case comparison:
    // '[' is 0x5B, below 'a' at 0x61 but above 'Z' at 0x5A.
    EXPECT_EQ(strings(l), (std::vector<std::string>{"[-c-]", "[..]", "Alpha", "alpha2", "beta", "gamma"}));
    struct Case {
        int start;
        const char *prefix;
        bool whole;
        int found;
    };
    // The search begins after start, so -1 begins at the first item. From 2, "alpha" finds alpha2
    // at 3; from 3 it comes back to 2. A start past the end, such as 99, still finds beta at 4,
    // and no match gives -1.
    const Case cases[] = {
        {-1, "ALPHA", false, 2}, {2, "alpha", false, 3}, {3, "alpha", false, 2}, // wraps round
        {-1, "alpha", true, 2},  {-1, "G", false, 5},     {-1, "delta", false, -1},
        {-1, "[", false, 0},     {99, "beta", false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.prefix);
        EXPECT_EQ(l.find(c.start, c.prefix, c.whole), c.found);
    }
    // Unsorted, add() appends and insert() returns the index used. With three items, index 9 is
    // refused with -1 and the list stays as it was.
    ListItems plain;
    plain.add("b");
    plain.add("a");
    EXPECT_EQ(plain.insert(1, "c"), 1);
    EXPECT_EQ(plain.insert(9, "x"), -1);
    EXPECT_EQ(strings(plain), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_TRUE(plain.remove(0));
    EXPECT_FALSE(plain.remove(5));
}

} // namespace
