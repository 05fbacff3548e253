// The predefined controls through the test driver: edit typing and its
// notifications, list box selection, search and LB_DIR, buttons by mouse
// and Space, and the list box's scroll bar.
#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "platform/win/user/user_internal.h"
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

// Creates the predefined controls as children of a main window, feeds them keys, clicks and
// messages, and checks what they hold and what they tell their parent. The hook set up by
// start_with copies WM_COMMAND messages reaching the parent into the notices vector, which the
// tests clear before a step and count or inspect after it. Window handles are filled in by the
// creation callback, so start_with has to run before any driver call that uses them. Most tests
// walk a table whose steps build on the state left by the step before, so rows cannot be reordered
// freely.
struct Notice {
    WPARAM id;
    WORD code;
    HWND control;
};

class ControlsTest : public Fixture {
protected:
    std::vector<Notice> notices;

    void start_with(std::function<void(HWND)> create)
    {
        start(std::move(create), [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT *) {
            // The 16-bit layout: wParam is the control's id, the low word of lParam its window and
            // the high word the notification code.
            if (m == WM_COMMAND)
                notices.push_back({w, HIWORD(l), (HWND)LOWORD(l)});
            // False means the message was not answered here, so the result pointer stays
            // untouched.
            return false;
        });
        // Drops whatever the controls sent while they were being created and filled, so counts
        // start from zero.
        notices.clear();
    }

    // Looks at the code alone, not at the id or window; with two controls in a test their notices
    // are added together.
    int count(WORD code)
    {
        return (int)std::count_if(notices.begin(), notices.end(), [&](const Notice &n) { return n.code == code; });
    }
};

TEST_F(ControlsTest, EditTypingAndChangeNotifications)
{
    HWND edit = 0;
    start_with([&](HWND hwnd) {
        // ES_UPPERCASE folds what is typed, and ES_AUTOHSCROLL lets the text grow past the width
        // of the field.
        edit = child(hwnd, "edit", "", WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 0, 10, 10, 160, 24);
    });
    driver_click(edit);
    struct Step {
        const char *keys; // typed text, or null for the key below
        UINT key;
        const char *text;
        int changes; // EN_CHANGE since the last step
    };
    // Each row starts from the text and caret the row above left. The first types 12 characters
    // and expects 12 EN_CHANGE, one for each. Near the end, VK_LEFT puts the caret before the
    // final X, so "a b" goes in there and gives "TA BX" with 3 changes. Keys that only move the
    // caret, or find nothing to delete, expect 0.
    const Step steps[] = {
        {"c:\\sub\\*.txt", 0, "C:\\SUB\\*.TXT", 12},
        {nullptr, VK_BACK, "C:\\SUB\\*.TX", 1},
        {nullptr, VK_HOME, "C:\\SUB\\*.TX", 0},
        {nullptr, VK_BACK, "C:\\SUB\\*.TX", 0}, // nothing before the caret
        {nullptr, VK_DELETE, ":\\SUB\\*.TX", 1},
        {nullptr, VK_RIGHT, ":\\SUB\\*.TX", 0},
        {"d", 0, ":D\\SUB\\*.TX", 1},
        {nullptr, VK_END, ":D\\SUB\\*.TX", 0},
        {nullptr, VK_DELETE, ":D\\SUB\\*.TX", 0},
        {nullptr, VK_LEFT, ":D\\SUB\\*.TX", 0},
        {"a b", 0, ":D\\SUB\\*.TA BX", 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.text);
        notices.clear();
        if (s.keys)
            driver_type(s.keys);
        else
            driver_key(s.key);
        EXPECT_EQ(driver_text(edit), s.text);
        EXPECT_EQ(count(EN_CHANGE), s.changes);
    }
    notices.clear();
    SetWindowText(edit, "new");
    SetWindowText(edit, "new");
    EXPECT_EQ(count(EN_CHANGE), 2); // every WM_SETTEXT, even with the same text
    EXPECT_EQ(driver_text(edit), "new"); // set text is not folded
    // The size given to GetWindowText includes the terminator, so 3 bytes take "ne" and a null,
    // and the answer is 2.
    char small[3];
    EXPECT_EQ(GetWindowText(edit, small, sizeof small), 2);
    EXPECT_STREQ(small, "ne");
    EXPECT_EQ(notices.back().control, edit);
}

TEST_F(ControlsTest, EditWithoutAutoScrollStopsAtItsWidth)
{
    HWND edit = 0;
    // Without ES_AUTOHSCROLL the field refuses characters that no longer fit in its 40 pixels. The
    // bounds below are loose because the exact number depends on the font's widths.
    start_with([&](HWND hwnd) { edit = child(hwnd, "edit", "", WS_BORDER, 0, 10, 10, 40, 24); });
    driver_click(edit);
    driver_type("abcdefghijkl");
    std::string t = driver_text(edit);
    EXPECT_GT(t.size(), 2u);
    EXPECT_LT(t.size(), 12u);
}

TEST_F(ControlsTest, ListSelectionSearchAndNotifications)
{
    HWND list = 0;
    start_with([&](HWND hwnd) {
        list = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 2, 10, 10, 160, 100);
        for (const char *s : {"delta.txt", "alpha.txt", "Charlie.txt", "bravo.txt", "echo.txt", "foxtrot.txt",
                              "golf.txt", "hotel.txt", "india.txt", "juliet.txt"})
            SendMessage(list, LB_ADDSTRING, 0, s);
    });
    // Sorting ignores case: by byte value the capital C would have put this entry first, not
    // third.
    EXPECT_EQ(driver_list(list)[2], "Charlie.txt");
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 10);
    EXPECT_EQ(driver_list_selection(list), LB_ERR);

    struct Step {
        const char *what;
        int selection;
        int selchanges;
    };
    // Turns a step's label into input. A label that matches no branch does nothing, so a new row
    // in the table needs its branch here.
    auto act = [&](const char *what) {
        std::string w = what;
        if (w == "click bravo")
            driver_click_item(list, "bravo.txt");
        else if (w == "down")
            driver_key(VK_DOWN);
        else if (w == "up")
            driver_key(VK_UP);
        else if (w == "pgdn")
            driver_key(VK_NEXT);
        else if (w == "end")
            driver_key(VK_END);
        else if (w == "home")
            driver_key(VK_HOME);
        else if (w == "letter h")
            driver_type("h");
        else if (w == "set 4")
            SendMessage(list, LB_SETCURSEL, 4, 0);
    };
    // Sorted, the entries run from alpha at 0 through bravo 1, echo 4 and hotel 7 to juliet 9. The
    // second "up" at entry 0 moves nothing and so must not notify. "pgdn" goes from 0 to 5, a page
    // being the visible rows less one.
    const Step steps[] = {
        {"click bravo", 1, 1}, {"down", 2, 1},  {"up", 1, 1},     {"up", 0, 1},   {"up", 0, 0},
        {"pgdn", 5, 1},        {"end", 9, 1},   {"home", 0, 1},   {"letter h", 7, 1},
        {"set 4", 4, 0}, // set by the program: no notification
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        notices.clear();
        act(s.what);
        EXPECT_EQ(driver_list_selection(list), s.selection);
        EXPECT_EQ(count(LBN_SELCHANGE), s.selchanges);
    }
    notices.clear();
    // The selection moves from 4 to 9 on the way, so other notices may come first; LBN_DBLCLK has
    // to be the last one.
    EXPECT_TRUE(driver_dblclick_item(list, "juliet.txt"));
    EXPECT_EQ(driver_list_selection(list), 9);
    EXPECT_EQ(count(LBN_DBLCLK), 1);
    EXPECT_EQ(notices.back().code, LBN_DBLCLK);
    EXPECT_EQ(notices.back().id, 2u);

    struct Search {
        int start;
        const char *prefix;
        int found;
    };
    // The search begins after the start index and wraps round, with -1 meaning from the top. {4,
    // "E", 4} therefore looks at 5 to 9, then from 0, and comes back to echo.txt at 4. Prefixes
    // match without regard to case, and an empty one matches the first entry.
    const Search searches[] = {{-1, "CHAR", 2}, {-1, "e", 4}, {4, "E", 4}, {-1, "zulu", LB_ERR}, {-1, "", 0}};
    for (const Search &s : searches) {
        SCOPED_TRACE(s.prefix);
        EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, (WPARAM)s.start, s.prefix), s.found);
        if (s.found != LB_ERR) {
            EXPECT_EQ(driver_list_selection(list), s.found);
        }
    }
    char text[32];
    // The answer is the length without the terminator: 9 for "delta.txt".
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 3, text), 9);
    EXPECT_STREQ(text, "delta.txt");
    EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 99, 0), LB_ERR);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST_F(ControlsTest, ScrollBarScrollsTheList)
{
    HWND list = 0;
    start_with([&](HWND hwnd) {
        // 82 pixels less the two border lines leave 80, which is five rows of 16. Without LBS_SORT
        // the items stay in the order they were added.
        list = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 2, 10, 10, 160, 82);
        for (int i = 0; i < 20; i++)
            SendMessage(list, LB_ADDSTRING, 0, ("item " + std::to_string(i)).c_str());
    });
    RECT r;
    GetWindowRect(list, &r);
    POINT origin{0, 0};
    // The bar lies outside the client area, so its place is worked out from the window rectangle
    // and shifted by the client origin.
    ClientToScreen(list, &origin);
    // Click the scroll bar's down arrow and below its thumb, in client coordinates.
    int bar_x = (r.right - r.left) - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2 - (origin.x - r.left);
    // With a height of 82 and a border of 1 this is 81 - 6 = 75, inside the down arrow at the
    // bottom of the bar.
    int bottom = (r.bottom - origin.y) - 2 - 4;
    driver_click_at(list, bar_x, bottom);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    // One arrow height and 4 pixels further up is the track below the thumb, which is still near
    // the top. A click there moves a page.
    driver_click_at(list, bar_x, bottom - GetSystemMetrics(SM_CYVSCROLL) - 4);
    // A page is the five visible rows less one kept in view: from 1 to 1 + 5 - 1 = 5.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1 + 80 / 16 - 1);
    EXPECT_EQ(driver_list_selection(list), LB_ERR); // scrolling selects nothing
}

// With WS_HSCROLL the bar shows below the rows only while the extent is
// wider than the list; its arrows, track and thumb scroll the entries
// sideways, and the rows above it stay whole.
TEST_F(ControlsTest, HorizontalBarShowsForLongEntriesAndScrolls)
{
    const std::string long_name(60, 'W');
    HWND wide = 0, narrow = 0;
    start_with([&](HWND hwnd) {
        wide = child(hwnd, "listbox", "", WS_BORDER | WS_HSCROLL, 2, 10, 10, 160, 100);
        narrow = child(hwnd, "listbox", "", WS_BORDER | WS_HSCROLL, 3, 180, 10, 160, 100);
        SendMessage(wide, LB_ADDSTRING, 0, long_name.c_str());
        // The extent is set by hand from the measured text. Sixty W's exceed the list's width,
        // while "short" does not, so only the first list needs its bar.
        SendMessage(wide, LB_SETHORIZONTALEXTENT, LOWORD(GetTextExtent(0, long_name.c_str(), 60)) + 4, 0);
        SendMessage(narrow, LB_ADDSTRING, 0, "short");
        SendMessage(narrow, LB_SETHORIZONTALEXTENT, LOWORD(GetTextExtent(0, "short", 5)) + 4, 0);
    });
    driver_pump();
    const int bar = GetSystemMetrics(SM_CYHSCROLL), arrow = GetSystemMetrics(SM_CXHSCROLL);
    const int ih = HIWORD(GetTextExtent(0, "X", 1)), step = LOWORD(GetTextExtent(0, "X", 1));
    RECT wc, nc;
    GetClientRect(wide, &wc);
    GetClientRect(narrow, &nc);
    EXPECT_EQ(wc.bottom % ih, 0);
    // Both lists were made equally high; the client area of the wide one is shorter by exactly the
    // bar.
    EXPECT_EQ(nc.bottom, wc.bottom + bar);
    // The same spot, in the track near the right arrow: the bar's grey in
    // the wide list, the list's own background in the narrow one.
    int track_x = wc.right - arrow - arrow / 2, bar_y = wc.bottom + bar / 2;
    EXPECT_EQ(driver_pixel(wide, track_x, bar_y), GetSysColor(COLOR_SCROLLBAR));
    EXPECT_EQ(driver_pixel(narrow, track_x, bar_y), GetSysColor(COLOR_WINDOW));
    int max = 0, min = 0;
    GetScrollRange(wide, SB_HORZ, &min, &max);
    // The furthest position is the one where the right end of the extent meets the right edge of
    // the client area.
    EXPECT_EQ(max, (int)SendMessage(wide, LB_GETHORIZONTALEXTENT, 0, 0) - wc.right);

    driver_click_at(wide, wc.right - arrow / 2, bar_y); // the right arrow
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), step);
    driver_click_at(wide, track_x, bar_y); // the track right of the thumb: a page
    // A page is the client width less one step, so some text stays in view. From one step that
    // lands on the client width itself: with a step of 8 and a width of 158, 8 + 158 - 8 = 158,
    // unless max is smaller.
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), std::min(max, step + (int)wc.right - step));
    driver_click_at(wide, arrow / 2, bar_y); // the left arrow
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), std::min(max, (int)wc.right) - step);

    // The thumb dragged to the far right end, and the list closed in the
    // middle of a drag: the drag ends without a window to scroll.
    display::Headless *h = nullptr;
    // A drag needs press, move and release as separate events, so they are injected into the
    // headless display. The test stops here if there is none, as h is used below.
    ASSERT_TRUE(system_headless(&h));
    // Takes a point in the list's client coordinates, shifts it to surface coordinates and sends
    // it to the main window's surface. Pumping after each event lets the caller check the result
    // at once.
    auto mouse = [&](HWND list, display::EventType type, int x, int y) {
        display::Rect c = surface_client(window_of(list));
        display::Event e;
        e.type = type;
        e.surface = window_of(driver_main_window(task))->display_id;
        e.x = c.left + x;
        e.y = c.top + y;
        e.button = 1;
        h->inject(e);
        driver_pump();
    };
    // Brings the thumb back to the left end, so that the press half an arrow width past the left
    // arrow lands on it.
    SendMessage(wide, WM_HSCROLL, SB_THUMBPOSITION, 0);
    mouse(wide, display::EventType::mouse_down, arrow + arrow / 2, bar_y);
    mouse(wide, display::EventType::mouse_move, wc.right, bar_y);
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), max);
    mouse(wide, display::EventType::mouse_up, wc.right, bar_y);
    EXPECT_EQ(GetScrollPos(wide, SB_HORZ), max);
    // The thumb now rests against the right arrow, so this press just left of the arrow takes hold
    // of it again.
    mouse(wide, display::EventType::mouse_down, wc.right - arrow - arrow / 2 - 1, bar_y);
    // The main window and the list's rectangle are fetched before DestroyWindow, since the list
    // can't be looked up afterwards. For the same reason the last event is built by hand instead
    // of through the lambda above.
    HWND main = driver_main_window(task);
    display::Rect c = surface_client(window_of(wide));
    DestroyWindow(wide);
    display::Event e;
    e.type = display::EventType::mouse_move;
    e.surface = window_of(main)->display_id;
    e.x = c.left;
    e.y = c.top + bar_y;
    h->inject(e);
    driver_pump();
    EXPECT_TRUE(IsWindow(main));
}

// Characters from the input method arrive as the WM_CHAR bytes of their
// UTF-8 sequence and go in whole; the clipboard keys copy, cut and paste
// (the first line of a pasted text), Ctrl+A selects all, a selection
// becomes PRIMARY and the middle button pastes it.
TEST_F(ControlsTest, EditInputMethodClipboardAndPrimary)
{
    HWND a = 0, b = 0;
    start_with([&](HWND hwnd) {
        a = child(hwnd, "edit", "", WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 0, 10, 10, 160, 24);
        b = child(hwnd, "edit", "", WS_BORDER | ES_AUTOHSCROLL, 1, 10, 40, 160, 24);
    });
    driver_click(a);
    driver_type("caf\xc3\xa9 \xeb\x8d\xb0\xec\x9d\xb4\xed\x84\xb0.bin");
    // Only the ASCII letters are folded; the bytes of the accented and Korean characters pass
    // through unchanged.
    EXPECT_EQ(driver_text(a), "CAF\xc3\xa9 \xeb\x8d\xb0\xec\x9d\xb4\xed\x84\xb0.BIN");
    driver_key(VK_BACK);
    driver_key(VK_LEFT);
    driver_key(VK_LEFT);
    driver_key(VK_LEFT); // after 터
    driver_key(VK_LEFT, DRIVER_SHIFT);
    // Positions count bytes. "CAF" is 3, the accented letter 2, the space 1 and each Korean
    // syllable 3, so the third syllable covers 12 to 15, and one Shift+Left takes it whole.
    EXPECT_EQ(SendMessage(a, EM_GETSEL, 0, 0L), MAKELONG(12, 15));
    driver_key('C', DRIVER_CONTROL);
    driver_key('X', DRIVER_CONTROL);
    EXPECT_EQ(driver_text(a), "CAF\xc3\xa9 \xeb\x8d\xb0\xec\x9d\xb4.BI");

    driver_click(b);
    driver_key('V', DRIVER_CONTROL);
    driver_key(VK_INSERT, DRIVER_SHIFT);
    EXPECT_EQ(driver_text(b), "\xed\x84\xb0\xed\x84\xb0");
    driver_key('A', DRIVER_CONTROL);
    EXPECT_EQ(SendMessage(b, EM_GETSEL, 0, 0L), MAKELONG(0, 6));
    driver_key(VK_DELETE, DRIVER_SHIFT); // cut
    EXPECT_EQ(driver_text(b), "");
    // Set text is not folded, so this stays in lower case although the field has ES_UPPERCASE.
    SetWindowText(a, "first line\r\nsecond");
    SendMessage(a, EM_SETSEL, 0, MAKELONG(0, -1));
    SendMessage(a, WM_COPY, 0, 0L);
    driver_click(b);
    SendMessage(b, WM_PASTE, 0, 0L);
    EXPECT_EQ(driver_text(b), "first line");

    // PRIMARY: what was selected last, pasted where the middle button is.
    SendMessage(a, EM_SETSEL, 0, MAKELONG(0, 5));
    driver_click(b);
    // Neither the click nor Home selects anything in b, so PRIMARY still holds "first" from the
    // other field.
    driver_key(VK_HOME);
    // The point is at the left edge, so the text goes in before the first character.
    driver_middle_click_at(b, 3, 12);
    EXPECT_EQ(driver_text(b), "firstfirst line");
    EXPECT_EQ(driver_focus(), b);
}

// The wheel scrolls the list under the pointer, three rows a notch, not
// the list that has the focus.
TEST_F(ControlsTest, WheelScrollsTheListUnderThePointer)
{
    HWND first = 0, second = 0;
    start_with([&](HWND hwnd) {
        first = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL, 2, 10, 10, 160, 82);
        second = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL, 3, 180, 10, 160, 82);
        for (int i = 0; i < 200; i++) {
            SendMessage(first, LB_ADDSTRING, 0, ("item " + std::to_string(i)).c_str());
            SendMessage(second, LB_ADDSTRING, 0, ("item " + std::to_string(i)).c_str());
        }
    });
    // Gives the focus to the first list, so that the wheel over the second shows which of the two
    // decides.
    driver_click(first);
    driver_wheel_at(second, 20, 20, -1);
    EXPECT_EQ(SendMessage(second, LB_GETTOPINDEX, 0, 0), 3);
    EXPECT_EQ(SendMessage(first, LB_GETTOPINDEX, 0, 0), 0);
    driver_wheel_at(second, 20, 20, -2);
    driver_wheel_at(second, 20, 20, 1);
    // 3 rows, then two notches down and one up: 3 + 6 - 3 = 6.
    EXPECT_EQ(SendMessage(second, LB_GETTOPINDEX, 0, 0), 6);
    EXPECT_EQ(GetScrollPos(second, SB_VERT), 6);
    driver_wheel_at(second, 20, 20, 5); // no further than the top
    EXPECT_EQ(SendMessage(second, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(driver_list_selection(second), LB_ERR);
}

TEST_F(ControlsTest, ListBoxIsAWholeNumberOfRowsHigh)
{
    const int ih = HIWORD(GetTextExtent(0, "X", 1));
    const int bar = GetSystemMetrics(SM_CYHSCROLL);
    struct Case {
        const char *what;
        DWORD style;
        // The height includes the two border pixels; client is the height expected inside them.
        int height, client;
    };
    // In the last row the half row is cut but the bar's height stays in the client area: no extent
    // was set, so the bar is not showing and its strip belongs to the list.
    const Case cases[] = {
        {"a row and a half cut to one", WS_BORDER, ih + ih / 2 + 2, ih},
        {"whole rows stay", WS_BORDER, 5 * ih + 2, 5 * ih},
        {"LBS_NOINTEGRALHEIGHT keeps the height", WS_BORDER | LBS_NOINTEGRALHEIGHT, 5 * ih + 9, 5 * ih + 7},
        {"less than a row stays", WS_BORDER, ih / 2 + 2, ih / 2},
        {"WS_HSCROLL: whole rows above the bar", WS_BORDER | WS_HSCROLL, 5 * ih + bar + ih / 2 + 2, 5 * ih + bar},
    };
    std::vector<HWND> lists;
    start_with([&](HWND hwnd) {
        for (const Case &c : cases)
            lists.push_back(child(hwnd, "listbox", "", c.style, 2, 10, 10, 160, c.height));
    });
    for (size_t i = 0; i < lists.size(); i++) {
        SCOPED_TRACE(cases[i].what);
        RECT rc;
        GetClientRect(lists[i], &rc);
        EXPECT_EQ(rc.bottom, cases[i].client);
        EXPECT_EQ(rc.right, 158);
    }
}

TEST_F(ControlsTest, ButtonsClickByMouseAndSpace)
{
    HWND a = 0, b = 0;
    start_with([&](HWND hwnd) {
        a = child(hwnd, "button", "Accept", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 10, 10, 72, 28);
        b = child(hwnd, "button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 6, 100, 10, 72, 28);
    });
    driver_click(b);
    // Stops the test before notices[0] is read from an empty vector.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, 6u);
    EXPECT_EQ(notices[0].code, BN_CLICKED);
    EXPECT_EQ(notices[0].control, b);
    EXPECT_EQ(driver_focus(), b);
    // Space goes to the button with the focus, which the click gave to b. The notices are not
    // cleared, so the totals run on.
    driver_key(VK_SPACE);
    EXPECT_EQ(notices.size(), 2u);
    EnableWindow(a, FALSE);
    // A disabled button is not clicked: the driver answers 0 and the total stays at 2.
    EXPECT_EQ(driver_click(a), 0);
    EXPECT_EQ(notices.size(), 2u);
}

TEST_F(ControlsTest, DirectoryListingFillsTheListSorted)
{
    namespace fs = std::filesystem;
    // The process id keeps test programs running side by side out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("kerfa_lbdir_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Sub");
    for (const char *name : {"b.txt", "A.TXT", "c.001"})
        std::ofstream(root / name) << "x";
    std::string table = "C=" + root.string();
    ASSERT_EQ(dos_reset(table.c_str(), root.c_str()), 1);
    HWND list = 0;
    start_with([&](HWND hwnd) {
        list = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 2, 10, 10, 160, 100);
    });
    // Adds the three files; the next call adds only the drive and the folder. Both go into the
    // same sorted list, where the bracketed names come first.
    SendMessage(list, LB_DIR, 0x0027, "*.*");
    SendMessage(list, LB_DIR, 0xC010, "*.*");
    EXPECT_EQ(driver_list(list), (std::vector<std::string>{"[-c-]", "[Sub]", "A.TXT", "b.txt", "c.001"}));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    // The answer is the index of the entry added last: the list was just emptied and one file
    // matches, so 0.
    EXPECT_EQ(SendMessage(list, LB_DIR, 0x0027, "*.001"), 0);
    EXPECT_EQ(SendMessage(list, LB_DIR, 0x0027, "C:\\NOWHERE\\*.*"), LB_ERR);
    // The drive table outlives the test, so the default is put back before the folder that C:
    // stands for is deleted.
    dos_reset(nullptr, nullptr);
    fs::remove_all(root);
}

} // namespace
