// A small window program of the tests' own: a main window whose procedure
// hands every message to the test (which may answer it) before the default
// procedure, a creation step the test fills in, and a message loop. Tests
// run it through the test driver.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "testing/test_driver.h"

namespace test_program {

// Called in WM_CREATE of the main window.
inline std::function<void(HWND)> on_create;
// Called for every message of the main window; answers true when it
// handled the message (and sets *result).
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> on_message;
inline HWND main_window = 0;
inline int registered = 0;

inline LRESULT CALLBACK main_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (on_message && on_message(hwnd, message, wParam, lParam, &result))
        return result;
    switch (message) {
    case WM_CREATE:
        main_window = hwnd;
        if (on_create)
            on_create(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

inline int PASCAL winmain(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    if (!previous) {
        WNDCLASS wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = main_proc;
        wc.hInstance = instance;
        wc.hIcon = LoadIcon(0, IDI_APPLICATION);
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "TestMenu";
        wc.lpszClassName = "Test Main";
        registered++;
        RegisterClass(&wc);
    }
    HWND hwnd = CreateWindow("Test Main", "Test Program", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, 0,
                             400, 300, 0, 0, instance, nullptr);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}

// The tests' resources: a menu, a dialog with a default button, a Cancel
// button and texts, and an icon.
inline const MENUITEMDEF file_items[] = {
    {"&Open", 10, 0, nullptr}, {nullptr, 0, MF_SEPARATOR, nullptr}, {"E&xit", 3, 0, nullptr}, {nullptr, 0, 0, nullptr}};
inline const MENUITEMDEF bar_items[] = {{"&File", 0, MF_POPUP, file_items}, {nullptr, 0, 0, nullptr}};
inline const MENUDEF menus[] = {{"TESTMENU", bar_items}};
inline const DLGITEMDEF ask_items[] = {
    {"static", "Left text", -1, SS_LEFT, 10, 8, 100, 8},
    {"static", "Centred text", -1, SS_CENTER, 0, 20, 144, 8},
    {"edit", "", 100, WS_BORDER | WS_TABSTOP, 10, 32, 80, 12},
    {"button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 20, 50, 40, 14},
    {"button", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 80, 50, 40, 14},
    {"static", "ICON_1", -1, SS_ICON, 120, 4, 0, 0},
};
inline const DLGDEF dialogs[] = {
    {"ASKBOX", "Ask", WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20, 20, 144, 75, ask_items, 6}};
inline const ICONDEF icons[] = {{"ICON_1",
                                 {"................................", "..CCCCCCCCCCCCCCCCCCCCCCCCCCCC..",
                                  "..CFFFFFFFFFFFFFFFFFFFFFFFFFFC..", "..CF9999999999999999999999999FC.",
                                  "..CF9999999999999999999999999FC.", "..CFFFFFFFFFFFFFFFFFFFFFFFFFFC..",
                                  "..CCCCCCCCCCCCCCCCCCCCCCCCCCCC.."}}};
inline const RESOURCETABLE resources{"TESTPROG", "a test program", 1024, 8192, 4096, menus, 1, dialogs, 1, icons, 1};

// Starts the program with the given creation step and message hook; ends
// it and forgets everything at the end of the test.
class Fixture : public ::testing::Test {
protected:
    int task = 0;

    void start(std::function<void(HWND)> create = nullptr,
               std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT *)> message = nullptr)
    {
        on_create = std::move(create);
        on_message = std::move(message);
        task = driver_start(winmain, &resources);
        ASSERT_NE(task, 0);
        ASSERT_NE(driver_main_window(task), 0);
    }

    void TearDown() override
    {
        driver_reset();
        on_create = nullptr;
        on_message = nullptr;
        main_window = 0;
    }
};

// A control of the main window.
inline HWND child(HWND parent, const char *cls, const char *text, DWORD style, int id, int x, int y, int w, int h)
{
    return CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, (HMENU)(WORD)id,
                        GetWindowWord(parent, GWW_HINSTANCE), nullptr);
}

} // namespace test_program
