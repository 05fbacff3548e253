// Micro-benchmarks of the window layer on the headless display, run as one
// task on the benchmark's own thread, the way the process entry runs a
// program: PeekMessage with nothing waiting, SendMessage to a window
// procedure, and invalidate + repaint + present of a child the size of a
// progress bar, pumped as a work loop pumps.
#include <benchmark/benchmark.h>

#include "platform/win/user/user_internal.h"

namespace {

LRESULT CALLBACK BENCHPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return (LRESULT)wParam + 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

int bar_percent = 0;

LRESULT CALLBACK BARPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, 0, 0, rc.right, rc.bottom);
    SelectObject(hdc, GetStockObject(NULL_PEN));
    SelectObject(hdc, GetStockObject(BLACK_BRUSH));
    Rectangle(hdc, 0, 0, bar_percent * rc.right / 100, rc.bottom / 2 + 1);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    Rectangle(hdc, bar_percent * rc.right / 100 + 1, rc.bottom / 2, rc.right, rc.bottom);
    EndPaint(hwnd, &ps);
    return 0;
}

struct Program {
    Task task;
    HWND main = 0;
    HWND bar = 0;

    // On the display in use (the headless one unless one was chosen).
    Program()
    {
        HINSTANCE previous = 0;
        Instance *inst = instance_new(nullptr, &previous);
        task.instance = inst;
        task.started = true;
        inst->task = &task;
        set_current_task(&task);
        WNDCLASS wc{};
        wc.lpfnWndProc = BENCHPROC;
        wc.hInstance = inst->handle;
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszClassName = "Bench";
        RegisterClass(&wc);
        wc.lpfnWndProc = BARPROC;
        wc.lpszClassName = "Bar";
        RegisterClass(&wc);
        main = CreateWindow("Bench", "Bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 480, 424, 0, 0,
                            inst->handle, nullptr);
        bar = CreateWindow("Bar", "", WS_CHILD | WS_VISIBLE, 8, 60, 184, 24, main, 0, inst->handle, nullptr);
        ShowWindow(main, SW_SHOW);
        pump();
    }

    void pump()
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
};

Program &program()
{
    static Program *p = [] {
        use_headless(display::make_headless(640, 480));
        return new Program;
    }();
    return *p;
}

void BM_PeekMessageNothingWaiting(benchmark::State &state)
{
    Program &p = program();
    p.pump();
    MSG msg;
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE));
}
BENCHMARK(BM_PeekMessageNothingWaiting);

void BM_SendMessage(benchmark::State &state)
{
    Program &p = program();
    WPARAM n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = (WPARAM)SendMessage(p.main, WM_USER, n, 0));
}
BENCHMARK(BM_SendMessage);

void BM_RepaintProgressBar(benchmark::State &state)
{
    Program &p = program();
    for (auto _ : state) {
        bar_percent = (bar_percent + 1) % 101;
        InvalidateRect(p.bar, nullptr, FALSE);
        p.pump();
    }
}
BENCHMARK(BM_RepaintProgressBar);

// The same on the X11 display (skipped without one): the presents are
// gathered and put on screen about 60 times a second, so a repaint costs
// little more than on the headless display. Runs last: it changes the
// display for good.
void BM_RepaintProgressBarX11(benchmark::State &state)
{
    static Program *p = [] {
        std::unique_ptr<display::Display> x11 = display::make_x11();
        if (!x11)
            return (Program *)nullptr;
        use_display(std::move(x11));
        return new Program;
    }();
    if (!p) {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state) {
        bar_percent = (bar_percent + 1) % 101;
        InvalidateRect(p->bar, nullptr, FALSE);
        p->pump();
    }
}
BENCHMARK(BM_RepaintProgressBarX11);

} // namespace
