// A window program for the real-window tests: a button and an edit field in
// a main window. It reports on standard output every WM_COMMAND from the
// button, with the edit field's text, so the test can check what a click
// and typing through the X server brought, and every WM_SIZE, so it can
// check what minimising through the window manager did. The field has the focus from
// the window's creation.
#include <cstdio>

#include "platform/win/win16.h"

namespace {

HWND button, edit;

LRESULT CALLBACK PROBEPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        HINSTANCE instance = GetWindowWord(hwnd, GWW_HINSTANCE);
        button = CreateWindow("button", "Press", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 100,
                              30, hwnd, (HMENU)5, instance, nullptr);
        edit = CreateWindow("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_UPPERCASE | ES_AUTOHSCROLL, 10, 50, 150,
                            24, hwnd, (HMENU)0, instance, nullptr);
        // As the window programs do: the keyboard goes to the field from the start.
        SetFocus(edit);
        return 0;
    }
    case WM_COMMAND:
        if (wParam == 5) {
            char text[81];
            GetWindowText(edit, text, sizeof text);
            std::printf("WM_COMMAND %u %s %u text=%s\n", (unsigned)wParam, LOWORD(lParam) == button ? "button" : "other",
                        (unsigned)HIWORD(lParam), text);
            std::fflush(stdout);
        }
        return 0;
    case WM_SIZE:
        std::printf("WM_SIZE %s %dx%d iconic=%d\n", wParam == SIZE_MINIMIZED ? "minimized" : "restored",
                    (int)LOWORD(lParam), (int)HIWORD(lParam), IsIconic(hwnd) ? 1 : 0);
        std::fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

const RESOURCETABLE module_resources = {"PROBE", "X11 probe", 1024, 8192, 1024, nullptr, 0, nullptr, 0, nullptr, 0};

int program_arguments(int *, char **, int *)
{
    return 1;
}

int PASCAL WINMAIN(HINSTANCE instance, HINSTANCE previous, LPSTR, int show)
{
    if (!previous) {
        WNDCLASS wc{};
        wc.lpfnWndProc = PROBEPROC;
        wc.hInstance = instance;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Probe";
        RegisterClass(&wc);
    }
    HWND hwnd = CreateWindow("Probe", "X11 Probe", WS_OVERLAPPEDWINDOW, 16, 16, 300, 160, 0, 0, instance, nullptr);
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
