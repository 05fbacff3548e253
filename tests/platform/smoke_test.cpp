/*
 * Runs one small window program from start to exit under the test driver, touching typing, a
 * sorted list, a message box and closing on the way. MAIN registers the class for a first
 * instance, opens the window and pumps messages; MAINPROC creates the controls at WM_CREATE and
 * keeps their handles in globals, through which the test then clicks and types. The answer for the
 * message box has to be set before the button is clicked, because that click opens it. The exit
 * code 7 passes from PostQuitMessage through MAIN's return value to driver_wait_exit.
 */
#include <gtest/gtest.h>
#include "platform/win/test_driver.h"

namespace {
HWND button, edit, list;
int commands = 0;
LRESULT CALLBACK MAINPROC(HWND hwnd, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case WM_CREATE:
        button = CreateWindow("button", "Press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 28, hwnd, (HMENU)5, GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
        edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 10, 50, 160, 24, hwnd, (HMENU)0, GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
        list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_SORT, 10, 90, 160, 100, hwnd, (HMENU)2, GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
        // Added out of order so that LBS_SORT has something to do: alpha ends at index 0, beta at
        // 1.
        SendMessage(list, LB_ADDSTRING, 0, "beta");
        SendMessage(list, LB_ADDSTRING, 0, "alpha");
        return 0;
    case WM_COMMAND:
        if (w == 5) commands++;
        if (w == 5) MessageBox(hwnd, "Hello\nthere", "Cap", MB_OKCANCEL | MB_ICONQUESTION);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(7);
        return 0;
    }
    return DefWindowProc(hwnd, m, w, l);
}
int PASCAL MAIN(HINSTANCE inst, HINSTANCE prev, LPSTR, int show)
{
    if (!prev) {
        WNDCLASS wc{};
        wc.lpfnWndProc = MAINPROC; wc.hInstance = inst; wc.hbrBackground = GetStockObject(WHITE_BRUSH); wc.lpszClassName = "Smoke";
        RegisterClass(&wc);
    }
    HWND h = CreateWindow("Smoke", "Smoke Test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, 0, 300, 260, 0, 0, inst, nullptr);
    ShowWindow(h, show);
    UpdateWindow(h);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) { TranslateMessage(&msg); DispatchMessage(&msg); }
    return msg.wParam;
}
const RESOURCETABLE res{"SMOKE", "smoke", 1024, 8192, 2048, nullptr, 0, nullptr, 0, nullptr, 0};
}

TEST(Smoke, Runs)
{
    int t = driver_start(MAIN, &res);
    ASSERT_TRUE(driver_running(t));
    HWND main = driver_main_window(t);
    ASSERT_NE(main, 0);
    EXPECT_EQ(driver_text(main), "Smoke Test");
    driver_click(edit);
    driver_type("abc:\\x*");
    EXPECT_EQ(driver_text(edit), "ABC:\\X*");
    EXPECT_EQ(driver_list(list), (std::vector<std::string>{"alpha", "beta"}));
    driver_on_modal([](const ModalRecord &r) { return r.buttons.size() == 2 ? IDCANCEL : 0; });
    driver_click(button);
    EXPECT_EQ(commands, 1);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].text, "Hello\nthere");
    EXPECT_EQ(driver_modals()[0].caption, "Cap");
    driver_snapshot(main, "/tmp/smoke.png");
    driver_dblclick_item(list, "beta");
    EXPECT_EQ(driver_list_selection(list), 1);
    driver_close(main);
    EXPECT_EQ(driver_wait_exit(t), 7);
    // A plain TEST has no fixture to reset the driver afterwards.
    driver_reset();
}
