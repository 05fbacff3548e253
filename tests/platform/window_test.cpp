// Windows through the test driver: classes and instances, subclassing with
// CallWindowProc, window words, sizes, the focus, menus, closing, and the
// local heap of the running instance.
#include "platform/win/user/user_internal.h"
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

class WindowTest : public Fixture {};

// Kept outside the test because SUBCLASS is a plain function and has no other way to reach the
// procedure it replaces.
FARPROC old_edit_proc = 0;
std::vector<UINT> seen_by_subclass;

// Notes the message, then hands it to the edit's former procedure and returns that answer. A typed
// 'q' stops here, so the edit never stores it.
LRESULT CALLBACK SUBCLASS(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    seen_by_subclass.push_back(message);
    if (message == WM_CHAR && wParam == 'q')
        return 0; // swallowed
    return CallWindowProc(old_edit_proc, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, SubclassSeesMessagesFirstAndPassesThemOn)
{
    HWND edit = 0;
    FARPROC instance_proc = 0;
    start([&](HWND hwnd) {
        edit = child(hwnd, "edit", "", WS_BORDER | ES_UPPERCASE, 7, 10, 10, 200, 24);
        instance_proc = MakeProcInstance(SUBCLASS, GetWindowWord(hwnd, GWW_HINSTANCE));
        // Read before the new procedure goes in, since SUBCLASS needs it from the first message
        // on.
        old_edit_proc = (FARPROC)GetWindowLong(edit, GWL_WNDPROC);
        EXPECT_EQ(SetWindowLong(edit, GWL_WNDPROC, (LONG)instance_proc), (LONG)old_edit_proc);
    });
    EXPECT_EQ((FARPROC)GetWindowLong(edit, GWL_WNDPROC), instance_proc);
    EXPECT_NE(instance_proc, old_edit_proc);
    seen_by_subclass.clear();
    driver_click(edit);
    driver_type("aqb");
    EXPECT_EQ(driver_text(edit), "AB"); // the 'q' never reached the edit
    EXPECT_NE(std::find(seen_by_subclass.begin(), seen_by_subclass.end(), (UINT)WM_SETFOCUS), seen_by_subclass.end());
    char buffer[16];
    // Asks the old procedure directly, past the subclass. The answer is the length copied, 2 for
    // AB, without the closing zero.
    EXPECT_EQ(CallWindowProc(old_edit_proc, edit, WM_GETTEXT, sizeof buffer, (void *)buffer), 2);
    EXPECT_STREQ(buffer, "AB");
    // The old procedure goes back before the instance is freed, or the edit would be left with a
    // procedure that calls nothing.
    SetWindowLong(edit, GWL_WNDPROC, (LONG)old_edit_proc);
    FreeProcInstance(instance_proc);
    EXPECT_EQ(CallWindowProc(instance_proc, edit, WM_GETTEXTLENGTH, 0, 0), 0); // a freed instance calls nothing
}

TEST_F(WindowTest, WindowWordsAndRectangles)
{
    HWND button = 0;
    start([&](HWND hwnd) {
        SetWindowPos(hwnd, 0, 0, 0, 480, 424, SWP_NOZORDER | SWP_NOMOVE);
        button = child(hwnd, "button", "Go", BS_PUSHBUTTON, 42, 8, 8, 72, 28);
    });
    HWND main = driver_main_window(task);
    EXPECT_EQ(GetWindowWord(button, GWW_ID), 42);
    EXPECT_EQ(GetWindowWord(button, GWW_HINSTANCE), GetWindowWord(main, GWW_HINSTANCE));
    EXPECT_EQ(GetParent(button), main);
    RECT outer, client;
    GetWindowRect(main, &outer);
    GetClientRect(main, &client);
    EXPECT_EQ(outer.right - outer.left, 480);
    EXPECT_EQ(outer.bottom - outer.top, 424);
    // Thick frame on both sides, caption and menu bar above.
    EXPECT_EQ(client.right, 480 - 2 * GetSystemMetrics(SM_CXFRAME));
    // From the 424 come off the frame above and below, the caption, the menu bar and one pixel
    // more.
    EXPECT_EQ(client.bottom, 424 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION) -
                                 GetSystemMetrics(SM_CYMENU) - 1);
    // The button was placed at 8, 8 of the client area, so that point on the screen must be its
    // corner.
    POINT p{8, 8};
    ClientToScreen(main, &p);
    RECT b;
    GetWindowRect(button, &b);
    EXPECT_EQ(b.left, p.x);
    EXPECT_EQ(b.top, p.y);
    EXPECT_EQ(WindowFromPoint(POINT{(int16_t)(b.left + 3), (int16_t)(b.top + 3)}), button);
}

TEST_F(WindowTest, SecondInstanceRegistersNothingAndOpensItsOwnWindow)
{
    // The counter is a global that TearDown leaves alone, so counts from earlier tests are cleared
    // first.
    registered = 0;
    start();
    // Started directly, as start() would overwrite task and the hooks. winmain registers the class
    // only when there is no previous instance, so the count stays 1.
    int second = driver_start(winmain, &resources);
    EXPECT_EQ(registered, 1);
    HWND a = driver_main_window(task), b = driver_main_window(second);
    EXPECT_NE(a, 0);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(GetWindowWord(a, GWW_HINSTANCE), GetWindowWord(b, GWW_HINSTANCE));
    EXPECT_EQ(driver_end(second), 0); // ended by WM_QUIT with 0
    EXPECT_TRUE(driver_running(task));
}

TEST_F(WindowTest, CloseBoxDestroysTheWindowAndEndsTheProgram)
{
    std::vector<UINT> order;
    // The hook only looks on: with false returned, the default procedure answers WM_CLOSE by
    // destroying the window.
    start(nullptr, [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *) {
        if (m == WM_CLOSE || m == WM_DESTROY)
            order.push_back(m);
        return false;
    });
    driver_close(driver_main_window(task));
    EXPECT_EQ(order, (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(driver_wait_exit(task), 3);
}

TEST_F(WindowTest, SystemMenuCloses)
{
    for (const char *how : {"mouse", "keys", "double click"}) {
        SCOPED_TRACE(how);
        start();
        HWND main = driver_main_window(task);
        // A std::string, so that the comparisons below are of the text and not of pointers.
        std::string h = how;
        if (h == "mouse") {
            driver_click_at(main, 8, -30); // the system-menu box, left in the caption
            Window *popup = window_of(menu_popup());
            // The click below is at y 107: five rows of 18 make 90, the separator 9 more, and 8
            // further is near the middle of the Close row.
            ASSERT_NE(popup, nullptr);
            // Five items, a separator, then Close.
            driver_click_at(popup->handle, 20, 5 * 18 + 9 + 9 - 1);
        } else if (h == "keys") {
            driver_key(VK_SPACE, DRIVER_ALT);
            ASSERT_NE(menu_popup(), 0);
            driver_key('C');
        } else {
            driver_double_click_at(main, 8, -30);
        }
        EXPECT_EQ(driver_wait_exit(task), 3);
        // The next way of closing needs a new program, as this one has ended.
        TearDown();
    }
}

TEST_F(WindowTest, MenuCommandsArriveWithZeroInLParam)
{
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    start(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT *) {
        if (m == WM_COMMAND)
            commands.push_back({w, l});
        return false;
    });
    HWND main = driver_main_window(task);
    EXPECT_TRUE(driver_menu(main, "File", "Open"));
    // The second way is by keys: F and X are the letters marked in &File and E&xit. Nothing in the
    // program acts on command 3, so the window is still there for what follows.
    driver_key('F', DRIVER_ALT);
    driver_key('X');
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0], (std::pair<WPARAM, LPARAM>{10, 0}));
    EXPECT_EQ(commands[1], (std::pair<WPARAM, LPARAM>{3, 0}));
    // A menu opened and left with Escape sends no command, so the count stays 2.
    driver_key('F', DRIVER_ALT);
    driver_key(VK_ESCAPE);
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(WindowTest, MenuFromTheKeyboardAsInWindows)
{
    std::vector<WPARAM> commands;
    start(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT *) {
        if (m == WM_COMMAND)
            commands.push_back(w);
        return false;
    });
    struct Case {
        const char *what;
        // Each pair is a key and its modifiers, pressed in order. The list after it holds the
        // commands this must cause: 10 is Open, 3 is Exit, and an empty list means the last Enter
        // found no menu.
        std::vector<std::pair<UINT, int>> keys;
        std::vector<WPARAM> picked;
    };
    // In the third case Alt selects the bar, the first Down opens the popup on Open, the second
    // steps over the separator to Exit, and Enter sends 3.
    const Case cases[] = {
        {"Alt+F opens on the first item", {{'F', DRIVER_ALT}, {VK_RETURN, 0}}, {10}},
        {"Alt alone selects the bar, Enter opens it", {{VK_MENU, 0}, {VK_RETURN, 0}, {VK_RETURN, 0}}, {10}},
        {"Down opens it too; the separator is passed", {{VK_MENU, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, 0}}, {3}},
        {"a letter on the selected bar opens its entry", {{VK_MENU, 0}, {'F', 0}, {'X', 0}}, {3}},
        {"Escape from the popup leaves the bar selected",
         {{'F', DRIVER_ALT}, {VK_ESCAPE, 0}, {VK_RETURN, 0}, {VK_RETURN, 0}},
         {10}},
        {"Escape from the bar leaves the menu", {{VK_MENU, 0}, {VK_ESCAPE, 0}, {VK_RETURN, 0}}, {}},
        {"Escape twice from the popup leaves it", {{'F', DRIVER_ALT}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}, {VK_RETURN, 0}}, {}},
        {"Alt again leaves it", {{VK_MENU, 0}, {VK_MENU, 0}, {VK_RETURN, 0}}, {}},
    };
    // A point of the bar entry's margin, left of its text, just above the client area.
    HWND main = driver_main_window(task);
    // Negative, as client coordinates start below the menu bar: half a bar height up is its
    // middle.
    const int bar_y = -GetSystemMetrics(SM_CYMENU) / 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        commands.clear();
        for (const auto &[key, modifiers] : c.keys)
            driver_key(key, modifiers);
        EXPECT_EQ(commands, c.picked);
        // One program runs all the cases, so a menu left open or selected would spoil the next.
        EXPECT_EQ(menu_popup(), (HWND)0);
        EXPECT_FALSE(menu_bar_selected());
        EXPECT_EQ(driver_pixel(main, 2, bar_y), GetSysColor(COLOR_MENU));
    }
    // With the bar selected the same point shows the highlight colour, so the pixel checks above
    // can tell the two states apart.
    driver_key(VK_MENU);
    EXPECT_EQ(driver_pixel(main, 2, bar_y), GetSysColor(COLOR_HIGHLIGHT));
    // Another window taking the activation (a message box during a run) ends it.
    HWND other = CreateWindow("static", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, 0, 0, 0, nullptr);
    EXPECT_FALSE(menu_bar_selected());
    EXPECT_EQ(driver_pixel(main, 2, bar_y), GetSysColor(COLOR_MENU));
    DestroyWindow(other);
}

TEST_F(WindowTest, FocusMovesWithClicks)
{
    HWND a = 0, b = 0;
    start([&](HWND hwnd) {
        a = child(hwnd, "edit", "", WS_BORDER, 1, 10, 10, 100, 24);
        b = child(hwnd, "listbox", "", WS_BORDER, 2, 10, 50, 100, 80);
        SetFocus(a);
    });
    EXPECT_EQ(driver_focus(), a);
    driver_click(b);
    EXPECT_EQ(driver_focus(), b);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    // The desktop taking the keyboard focus away leaves the program's own
    // focus where it was, but the window is no longer the active one;
    // coming back, the keys are as the display says they are held.
    display::Headless *h = nullptr;
    ASSERT_TRUE(system_headless(&h));
    display::Event away;
    away.type = display::EventType::focus_out;
    away.surface = window_of(driver_main_window(task))->display_id;
    h->inject(away);
    driver_pump();
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(GetActiveWindow(), 0);
    // The copy keeps the surface, so the event goes to the same window.
    display::Event back = away;
    back.type = display::EventType::focus_in;
    back.modifiers = display::mod_control;
    h->inject(back);
    driver_pump();
    EXPECT_EQ(GetActiveWindow(), driver_main_window(task));
    EXPECT_EQ(GetFocus(), b);
    // A key that is down gives a negative value. Control counts as held only because the event
    // said so; no key was pressed here.
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    // Away and back once more, now returning with no modifiers, so Control must count as released.
    back.type = display::EventType::focus_out;
    h->inject(back);
    back.type = display::EventType::focus_in;
    back.modifiers = 0;
    h->inject(back);
    driver_pump();
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(WindowTest, LocalHeapIsTheRunningInstances)
{
    HLOCAL big = 0, second = 0, half = 0;
    // The allocations are made inside the program's procedure, so that its instance is the running
    // one. Two blocks of 32768 would need the full 64 KB, so the second fails, while 16384 fits in
    // what the first leaves.
    start(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT *r) {
        if (m != WM_USER + 7)
            return false;
        big = LocalAlloc(LMEM_FIXED, 32768);
        second = LocalAlloc(LMEM_FIXED, 32768);
        half = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 16384);
        char *p = static_cast<char *>(LocalLock(half));
        *r = p && p[0] == 0 && LocalHandle(p) == half && LocalSize(half) == 16384 && w == 1;
        LocalFree(big);
        LocalFree(half);
        return true;
    });
    EXPECT_EQ(SendMessage(driver_main_window(task), WM_USER + 7, 1, 0), 1);
    EXPECT_NE(big, 0);
    EXPECT_EQ(second, 0); // 64 KB less data, stack and the first block
    EXPECT_NE(half, 0);
}

} // namespace

namespace {

// A pointer in lParam is the program's for exactly the SendMessage that
// lends it: not before or after, not for an integer that looks like its
// token, and never through the queue.
TEST_F(WindowTest, PointerTokensLiveExactlyAsLongAsTheirCall)
{
    constexpr UINT probe = WM_USER + 50;
    LPARAM kept = 0;
    // Starts as TRUE so that the FALSE expected can only come from PostMessage.
    BOOL posted_token = TRUE;
    start(nullptr, [&](HWND hwnd, UINT m, WPARAM w, LPARAM l, LRESULT *r) {
        if (m != probe)
            return false;
        void *p = PtrFromLParam(l);
        // On 1 the procedure keeps the token past its call, tries to post it, and sends it on as
        // 2. That nested call comes back to this hook and answers 1 if the pointer is still found.
        if (w == 1) {
            kept = l;
            posted_token = PostMessage(hwnd, WM_USER + 51, 0, l);
            // Passed on unchanged, the pointer goes with it.
            *r = p && SendMessage(hwnd, probe, 2, l) == 1;
            return true;
        }
        *r = p != nullptr;
        return true;
    });
    HWND main = driver_main_window(task);
    int value = 7;
    EXPECT_EQ(SendMessage(main, probe, 1, (const void *)&value), 1);
    EXPECT_EQ(SendMessage(main, probe, 0, kept), 0) << "a token after its call";
    EXPECT_EQ(SendMessage(main, probe, 0, (LPARAM)0x40000001), 0) << "an integer with the token bit";
    EXPECT_FALSE(posted_token);
    EXPECT_FALSE(PostMessage(main, WM_SETTEXT, 0, (LPARAM)0x40000002));
    // Zero carries no pointer, so the same message may be posted.
    EXPECT_TRUE(PostMessage(main, WM_SETTEXT, 0, 0));
}

} // namespace

// The desktop iconifies the window and opens it again: the program hears
// WM_SIZE both ways, IsIconic follows, and the restored window is painted.
// The minimise command of its own menu makes it an icon the same way.
TEST_F(WindowTest, IconicStateFollowsTheDisplay)
{
    std::vector<std::pair<WPARAM, LPARAM>> sizes;
    int paints = 0;
    start(nullptr, [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT *) {
        if (m == WM_SIZE)
            sizes.emplace_back(w, l);
        if (m == WM_PAINT)
            paints++;
        return false;
    });
    HWND main = driver_main_window(task);
    // Messages still waiting from the start are handled here, before the counts are set back to
    // zero.
    driver_pump();
    display::Headless *h = nullptr;
    ASSERT_TRUE(system_headless(&h));
    RECT client;
    GetClientRect(main, &client);
    // Reports one event of the display for the window's surface and lets the program deal with it.
    auto report = [&](display::EventType type) {
        display::Event e;
        e.type = type;
        e.surface = window_of(main)->display_id;
        h->inject(e);
        driver_pump();
    };
    sizes.clear();
    paints = 0;
    report(display::EventType::iconified);
    EXPECT_TRUE(IsIconic(main));
    report(display::EventType::iconified); // a second sign of the same change
    report(display::EventType::restored);
    EXPECT_FALSE(IsIconic(main));
    // Three events but two sizes: the repeated iconified must not send a second WM_SIZE.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].first, (WPARAM)SIZE_MINIMIZED);
    EXPECT_EQ(sizes[1].first, (WPARAM)SIZE_RESTORED);
    EXPECT_EQ(sizes[1].second, MAKELONG(client.right, client.bottom));
    EXPECT_GT(paints, 0);

    PostMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    driver_pump();
    EXPECT_TRUE(IsIconic(main));
    report(display::EventType::restored);
    EXPECT_FALSE(IsIconic(main));
    // The minimise command and the restore after it add one size each to the two above.
    EXPECT_EQ(sizes.size(), 4u);
}
