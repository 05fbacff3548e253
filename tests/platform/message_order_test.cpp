// The order of messages, as the queue's recording hook sees them, against
// expected sequences in which some entries may be missing.
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

// One step of an expected sequence. The target is an index into the list of windows handed to
// expect_order, so it means what is noted here only if the test lists them in that order.
struct Expect {
    UINT message;
    int target; // 0 the main window, 1 the first child, 2 the second
    bool optional = false;
};

// Compares the recorded messages of the windows in `who` with the
// expected sequence; an optional entry may be absent.
void expect_order(const std::vector<Expect> &expected, const std::vector<HWND> &who)
{
    std::vector<std::pair<UINT, int>> got;
    for (const MessageRecord &r : driver_messages()) {
        // Messages to windows outside the list are dropped, so they neither match nor count as
        // unexpected.
        auto it = std::find(who.begin(), who.end(), r.hwnd);
        if (it != who.end())
            got.push_back({r.message, (int)(it - who.begin())});
    }
    // The index of the next recorded message not yet matched. With an optional A and then B
    // expected, and only B recorded, A is passed over at 0 and B then moves the index to 1.
    size_t g = 0;
    for (const Expect &e : expected) {
        if (g < got.size() && got[g].first == e.message && got[g].second == e.target) {
            g++;
            continue;
        }
        ASSERT_TRUE(e.optional) << "expected message 0x" << std::hex << e.message << " to window " << e.target
                                << " at position " << std::dec << g;
    }
    // A recorded message left over after the last step is a failure too.
    EXPECT_EQ(g, got.size()) << "unexpected message 0x" << std::hex << (g < got.size() ? got[g].first : 0);
}

class MessageOrder : public Fixture {};

TEST_F(MessageOrder, CreateShowAndFirstPaint)
{
    // Turned on before start(), since the window is created and first painted inside it.
    driver_record_messages(1);
    start();
    HWND main = driver_main_window(task);
    // WM_NCPAINT and WM_ERASEBKGND follow WM_PAINT because BeginPaint sends them while it is
    // handled.
    expect_order({{WM_NCCREATE, 0},
                  {WM_CREATE, 0},
                  {WM_SIZE, 0},
                  {WM_MOVE, 0},
                  {WM_SHOWWINDOW, 0},
                  {WM_NCACTIVATE, 0},
                  {WM_ACTIVATE, 0},
                  {WM_SETFOCUS, 0},
                  {WM_PAINT, 0},
                  {WM_NCPAINT, 0},
                  {WM_ERASEBKGND, 0}},
                 {main});
    driver_record_messages(0);
}

TEST_F(MessageOrder, FocusChangeKillsBeforeItSets)
{
    HWND a = 0, b = 0;
    start([&](HWND hwnd) {
        a = child(hwnd, "edit", "", WS_BORDER, 1, 10, 10, 100, 24);
        b = child(hwnd, "edit", "", WS_BORDER, 2, 10, 50, 100, 24);
    });
    // The focus is put on the first edit before recording, so that the record holds only the
    // change between the two.
    SetFocus(a);
    driver_record_messages(1);
    SetFocus(b);
    HWND main = driver_main_window(task);
    // A failed assertion in expect_order leaves only that function; the macro ends the test as
    // well, before the record is indexed.
    ASSERT_NO_FATAL_FAILURE(
        expect_order({{WM_KILLFOCUS, 1}, {WM_COMMAND, 0}, {WM_SETFOCUS, 2}, {WM_COMMAND, 0}}, {main, a, b}));
    const std::vector<MessageRecord> &r = driver_messages();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(r[0].wParam, b); // WM_KILLFOCUS names the window getting the focus
    EXPECT_EQ(HIWORD(r[1].lParam), EN_KILLFOCUS);
    driver_record_messages(0);
}

TEST_F(MessageOrder, SendInsideAProcedureNestsAndReturnsAtOnce)
{
    LRESULT inner = 0;
    start(nullptr, [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
        if (m == WM_USER + 1) {
            // The nested call runs this same hook to its end before it returns: inner becomes 41
            // and the outer answer 42.
            inner = SendMessage(hwnd, WM_USER + 2, 0, 0);
            *r = inner + 1;
            return true;
        }
        if (m == WM_USER + 2) {
            *r = 41;
            return true;
        }
        return false;
    });
    HWND main = driver_main_window(task);
    driver_record_messages(1);
    EXPECT_EQ(SendMessage(main, WM_USER + 1, 0, 0), 42);
    const std::vector<MessageRecord> &r = driver_messages();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].message, WM_USER + 1);
    EXPECT_EQ(r[0].depth, 0);
    EXPECT_EQ(r[1].message, WM_USER + 2);
    EXPECT_EQ(r[1].depth, 1);
    EXPECT_EQ(r[1].sent, 1);
    driver_record_messages(0);
}

TEST_F(MessageOrder, PaintWaitsUntilNothingElseDoes)
{
    std::vector<UINT> got;
    start(nullptr, [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
        if (m == WM_USER + 5) {
            // The paint is asked for before the two posts and must still come out after them.
            InvalidateRect(hwnd, nullptr, FALSE);
            PostMessage(hwnd, WM_USER + 6, 0, 0);
            PostMessage(hwnd, WM_USER + 6, 1, 0);
            MSG msg;
            while (PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE)) {
                got.push_back(msg.message);
                // The dispatch is needed for the loop to end: WM_PAINT keeps coming until its
                // handling, here the default one, has validated the window.
                DispatchMessage(&msg);
            }
            *r = 1;
            return true;
        }
        return false;
    });
    PostMessage(driver_main_window(task), WM_USER + 5, 0, 0);
    driver_pump();
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 6, WM_USER + 6, WM_PAINT}));
}

TEST_F(MessageOrder, DestroyReachesParentThenChildren)
{
    HWND a = 0, b = 0;
    start([&](HWND hwnd) {
        a = child(hwnd, "button", "A", 0, 1, 10, 10, 50, 20);
        b = child(hwnd, "static", "B", 0, 2, 10, 40, 50, 20);
    });
    HWND main = driver_main_window(task);
    driver_record_messages(1);
    DestroyWindow(main);
    // WM_DESTROY goes down from the parent, and WM_NCDESTROY is over for both children before the
    // parent gets its own. The hiding and activation messages before that may be absent.
    expect_order({{WM_SHOWWINDOW, 0, true},
                  {WM_NCACTIVATE, 0, true},
                  {WM_ACTIVATE, 0, true},
                  {WM_KILLFOCUS, 0, true},
                  {WM_DESTROY, 0},
                  {WM_DESTROY, 1},
                  {WM_DESTROY, 2},
                  {WM_NCDESTROY, 1},
                  {WM_NCDESTROY, 2},
                  {WM_NCDESTROY, 0}},
                 {main, a, b});
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(main));
    driver_record_messages(0);
    EXPECT_EQ(driver_wait_exit(task), 3);
}

} // namespace
