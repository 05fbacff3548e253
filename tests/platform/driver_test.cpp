// The test driver's own promises: a work loop that pumps with PeekMessage
// can be interrupted from the test through the peek hook, and a modal box
// opened inside such work is answered from the handler.
#include "tests/platform/test_program.h"

using namespace test_program;

namespace {

class DriverTest : public Fixture {};

TEST_F(DriverTest, PeekHookActsDuringAWorkLoop)
{
    HWND cancel = 0;
    int blocks = 0, reports = 0;
    bool cancelled = false;
    start([&](HWND hwnd) { cancel = child(hwnd, "button", "Cancel", BS_PUSHBUTTON, 6, 10, 10, 72, 28); },
          [&](HWND hwnd, UINT m, WPARAM w, LPARAM, LRESULT *r) {
              if (m == WM_COMMAND && w == 6) {
                  cancelled = true;
                  return true;
              }
              if (m != WM_USER + 9)
                  return false;
              // The work: a block at a time, the queue flushed after each.
              for (blocks = 0; blocks < 1000 && !cancelled; blocks++) {
                  if (blocks == 3)
                      reports += MessageBox(hwnd, "Please insert disk 2\n", "Kerfa File Message", MB_OK) == IDOK;
                  MSG msg;
                  while (PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE)) {
                      TranslateMessage(&msg);
                      DispatchMessage(&msg);
                  }
              }
              *r = 0;
              return true;
          });
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    int peeks = 0;
    driver_on_peek([&] {
        if (++peeks == 10)
            driver_click(cancel);
    });
    PostMessage(driver_main_window(task), WM_USER + 9, 0, 0);
    driver_pump();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(reports, 1);
    EXPECT_GE(blocks, 9);
    EXPECT_LE(blocks, 11);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].answer, IDOK);
}

TEST_F(DriverTest, ClockIsTheDriversOwn)
{
    start();
    DWORD t = driver_now();
    EXPECT_EQ(GetTickCount(), t);
    driver_advance(250);
    EXPECT_EQ(GetTickCount(), t + 250);
}

} // namespace

namespace {

TEST_F(DriverTest, ModalLoopOpenedFromTheTestIsAnsweredByTheHandler)
{
    int answer = 0;
    start(nullptr, [&](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT *r) {
        if (m != WM_USER + 4)
            return false;
        answer = MessageBox(hwnd, "Question?\n", "Mendra File Message", MB_OKCANCEL | MB_ICONQUESTION);
        *r = 1;
        return true;
    });
    driver_on_modal([](const ModalRecord &) { return IDCANCEL; });
    EXPECT_EQ(SendMessage(driver_main_window(task), WM_USER + 4, 0, 0), 1);
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(driver_active(), driver_main_window(task));
    driver_key(VK_TAB); // the program goes on as before
    EXPECT_TRUE(driver_running(task));
}

} // namespace
