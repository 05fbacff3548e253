// Windows, menus and dialogs destroyed by the program from inside the
// layer's own calls into it (paint, a thumb drag, activation, a menu about
// to open, a dialog procedure): the layer goes on by handle and touches
// nothing freed. Meant for the sanitizer build, where a slip is a failure.
#include "platform/win/user/user_internal.h"
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

class HandleTest : public Fixture {};

// Hooks that know this message create or destroy windows on it, so the calls come from inside the
// program's own procedure.
constexpr UINT destroy_it = WM_USER + 40;

// Puts a raw mouse event into the headless display, with x and y counted from the corner of the
// window's own rectangle. The event is addressed to the surface of the top-level window, so the
// child's place on it is added: left 10 and x 40 give 50. An assertion failing here leaves only
// this helper, and the calling test runs on.
void inject_mouse(display::EventType type, HWND hwnd, int x, int y)
{
    display::Headless *h = nullptr;
    ASSERT_TRUE(system_headless(&h));
    Window *w = window_of(hwnd);
    ASSERT_NE(w, nullptr);
    display::Rect r = surface_rect(w);
    display::Event e;
    e.type = type;
    e.surface = top_of(w)->display_id;
    e.x = r.left + x;
    e.y = r.top + y;
    e.button = 1;
    h->inject(e);
}

// The second button is created straight after the first is destroyed, when a table that reused its
// slots at once would give out the same handle again.
TEST_F(HandleTest, FreedHandlesFailAndAreNotHandedOutAgain)
{
    start();
    HWND main = driver_main_window(task);
    HWND first = 0, second = 0;
    HMENU menu = 0;
    on_message = [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
        if (m != destroy_it)
            return false;
        first = child(hwnd, "button", "A", 0, 1, 0, 0, 10, 10);
        DestroyWindow(first);
        second = child(hwnd, "button", "B", 0, 1, 0, 0, 10, 10);
        menu = LoadMenu(GetWindowWord(hwnd, GWW_HINSTANCE), "TestMenu");
        DestroyMenu(menu);
        *r = 0;
        return true;
    };
    SendMessage(main, destroy_it, 0, 0);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    EXPECT_NE(first, second);
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_NE(menu, 0);
    EXPECT_FALSE(DestroyMenu(menu));
    // Item 3 does exist in TestMenu, so the -1 comes from the freed menu and not from an unknown
    // item.
    EXPECT_EQ(EnableMenuItem(menu, 3, MF_GRAYED), -1);
}

TEST_F(HandleTest, ChildDestroyedWhilePainting)
{
    HWND victim = 0;
    int painted = 0;
    // winmain has the window painted during start(); until this flag is set the hook leaves
    // painting to the default procedure.
    bool armed = false;
    start([&](HWND hwnd) { victim = child(hwnd, "button", "Victim", BS_PUSHBUTTON, 5, 10, 10, 80, 24); },
          [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
              if (m != WM_PAINT || !armed)
                  return false;
              PAINTSTRUCT ps;
              BeginPaint(hwnd, &ps);
              DestroyWindow(victim);
              // This is the window being painted. Its WM_DESTROY passes through the hook to
              // main_proc, which posts the quit code 3 awaited below.
              DestroyWindow(hwnd);
              // The context outlives its window and draws nowhere.
              Rectangle(ps.hdc, 0, 0, 50, 50);
              TextOut(ps.hdc, 2, 2, "gone", 4);
              EndPaint(hwnd, &ps);
              painted++;
              *r = 0;
              return true;
          });
    armed = true;
    InvalidateRect(driver_main_window(task), nullptr, TRUE);
    EXPECT_EQ(driver_wait_exit(task), 3);
    EXPECT_EQ(painted, 1);
    EXPECT_FALSE(IsWindow(victim));
}

TEST_F(HandleTest, ListDestroyedDuringAThumbDrag)
{
    HWND list = 0;
    start(
        [&](HWND hwnd) {
            list = child(hwnd, "listbox", "", WS_BORDER | WS_VSCROLL, 7, 10, 10, 120, 100);
            for (int i = 0; i < 60; i++)
                SendMessage(list, LB_ADDSTRING, 0, (const void *)"entry");
        },
        [&](HWND, UINT m, WPARAM, LPARAM, LRESULT *r) {
            if (m != destroy_it)
                return false;
            DestroyWindow(list);
            *r = 0;
            return true;
        });
    RECT rc;
    GetWindowRect(list, &rc);
    // Aims at the thumb at the top of its travel: 9 in from the right edge, which for a width of
    // 120 is x 111, and down past the border and the upper arrow, then 4 into the thumb.
    int thumb_x = rc.right - rc.left - 9, thumb_y = 1 + GetSystemMetrics(SM_CYVSCROLL) + 4;
    inject_mouse(display::EventType::mouse_move, list, thumb_x, thumb_y);
    inject_mouse(display::EventType::mouse_down, list, thumb_x, thumb_y);
    driver_pump();
    // Without a drag under way the rest of the test would pass and prove nothing.
    ASSERT_TRUE(scroll_dragging());
    PostMessage(driver_main_window(task), destroy_it, 0, 0);
    driver_pump();
    EXPECT_FALSE(IsWindow(list));
    EXPECT_EQ(scroll_dragging(), nullptr);
    HWND main = driver_main_window(task);
    // The list has no window left to aim at, and inject_mouse needs one, so the drag is finished
    // over the main window.
    inject_mouse(display::EventType::mouse_move, main, 60, thumb_y + 30);
    inject_mouse(display::EventType::mouse_up, main, 60, thumb_y + 30);
    driver_pump();
    EXPECT_TRUE(driver_running(task));
}

// A click on a control of an inactive window activates the window first;
// the program destroys the control at WM_ACTIVATE.
TEST_F(HandleTest, ClickedControlDestroyedByTheActivation)
{
    HWND button = 0, other = 0;
    int clicks = 0;
    start([&](HWND hwnd) { button = child(hwnd, "button", "Go", BS_PUSHBUTTON, 8, 10, 10, 80, 24); },
          [&](HWND, UINT m, WPARAM w, LPARAM, LRESULT *) {
              // The handle in other is 0 until the popup exists, so the activation at start-up
              // spares the button. It is destroyed when the activation comes back from the popup.
              if (m == WM_ACTIVATE && w != WA_INACTIVE && IsWindow(other))
                  DestroyWindow(button);
              if (m == WM_COMMAND && w == 8)
                  clicks++;
              return false;
          });
    HWND main = driver_main_window(task);
    // The name previous holds a copy taken before the assignment; a reference would name the new
    // hook, which would then call itself without end.
    on_message = [&, previous = on_message](HWND hwnd, UINT m, WPARAM w, LPARAM l, LRESULT *r) {
        if (m == destroy_it) {
            other = CreateWindow("static", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 300, 200, 100, 60, hwnd, 0,
                                 GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
            *r = 0;
            return true;
        }
        return previous(hwnd, m, w, l, r);
    };
    PostMessage(main, destroy_it, 0, 0);
    driver_pump();
    ASSERT_EQ(GetActiveWindow(), other);
    inject_mouse(display::EventType::mouse_down, button, 40, 12);
    inject_mouse(display::EventType::mouse_up, button, 40, 12);
    driver_pump();
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(GetActiveWindow(), main);
}

// The popup's owner gone at WM_INITMENUPOPUP, or the menu table grown by
// the program there: the popup opens on what is left, or not at all.
TEST_F(HandleTest, MenuOwnerDestroyedOrMenusLoadedBeforeThePopupOpens)
{
    struct Case {
        const char *name;
        bool destroy;
    };
    for (const Case &c : {Case{"menus loaded", false}, Case{"owner destroyed", true}}) {
        SCOPED_TRACE(c.name);
        int commands = 0;
        start(nullptr, [&](HWND hwnd, UINT m, WPARAM w, LPARAM, LRESULT *) {
            // The message comes before the popup is shown. Either its owner goes, or 64 more menus
            // are loaded and kept, so that the table grows while the layer is busy with an entry
            // of it.
            if (m == WM_INITMENUPOPUP) {
                if (c.destroy)
                    DestroyWindow(hwnd);
                else
                    for (int i = 0; i < 64; i++)
                        LoadMenu(GetWindowWord(hwnd, GWW_HINSTANCE), "TestMenu");
            }
            if (m == WM_COMMAND && w == 3) {
                commands++;
                DestroyWindow(hwnd);
            }
            return false;
        });
        HWND main = driver_main_window(task);
        int picked = driver_menu(main, "File", "Exit");
        if (c.destroy) {
            EXPECT_EQ(driver_wait_exit(task), 3);
            EXPECT_EQ(commands, 0);
        } else {
            EXPECT_EQ(picked, 1);
            EXPECT_EQ(driver_wait_exit(task), 3);
            EXPECT_EQ(commands, 1);
        }
        // Called by hand so that the next case starts a fresh program. gtest calls it once more
        // after the test, when there is nothing left to reset.
        TearDown();
    }
}

// The dialog procedure destroys its own dialog, or refuses WM_CREATE: the
// box returns and its state is freed once.
TEST_F(HandleTest, DialogDestroyedByItsOwnProcedure)
{
    // Static because the dialog procedure below is passed as a plain function pointer: its lambda
    // cannot capture, but may use a static.
    static UINT destroy_at;
    struct Case {
        UINT message;
        int result;
    };
    for (const Case &c : {Case{WM_CREATE, -1}, Case{WM_INITDIALOG, -1}, Case{WM_COMMAND, -1}}) {
        SCOPED_TRACE(c.message);
        destroy_at = c.message;
        int answer = 0;
        start(nullptr, [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
            if (m != destroy_it)
                return false;
            answer = DialogBox(GetWindowWord(hwnd, GWW_HINSTANCE), "ASKBOX", hwnd,
                               MakeProcInstance(
                                   [](HWND dialog, UINT message, WPARAM, LPARAM) -> LRESULT {
                                       if (message != destroy_at)
                                           return 0;
                                       if (message == WM_CREATE)
                                           return -1;
                                       DestroyWindow(dialog);
                                       return 1;
                                   },
                                   GetWindowWord(hwnd, GWW_HINSTANCE)));
            *r = 0;
            return true;
        });
        // Posted, not sent, since a box left open must not keep the test from going on to press a
        // key.
        PostMessage(driver_main_window(task), destroy_it, 0, 0);
        driver_pump();
        // Enter stands for the default button of ASKBOX, OK, whose WM_COMMAND the procedure is
        // waiting for.
        if (c.message == WM_COMMAND)
            driver_key(VK_RETURN);
        EXPECT_EQ(answer, c.result);
        EXPECT_EQ(GetActiveWindow(), driver_main_window(task));
        // A modal box disables its owner while it is open. The owner must be enabled again though
        // the procedure never called EndDialog.
        EXPECT_TRUE(IsWindowEnabled(driver_main_window(task)));
        TearDown();
    }
}

} // namespace
