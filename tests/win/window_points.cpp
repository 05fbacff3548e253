// Where the real-window scripts click: the main window's fields and list
// rows in X window coordinates, from the shell's own layout and the layer's
// own frame, caption, menu bar and fixed font at scale 1 (the scripts run
// the programs with KERFA_SCALE=1), so a change of layout moves the clicks
// with it. Prints shell assignments: in_field=(x y), row_top, row_height...
#include <cstdio>

#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"
#include "win/shell/layout.h"

namespace {

LRESULT PASCAL plain_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

int main()
{
    use_headless(display::make_headless(1024, 768));
    HINSTANCE previous = 0;
    HINSTANCE instance = instance_new(&module_resources, &previous)->handle;
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.hInstance = instance;
    wc.lpszClassName = "WindowPoints";
    wc.lpszMenuName = "KERFAMENU";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("WindowPoints", "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, 0, instance, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "window_points: no window\n");
        return 1;
    }
    TEXTMETRIC metrics;
    HDC hdc = GetDC(hwnd);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    GetTextMetrics(hdc, &metrics);
    ReleaseDC(hwnd, hdc);
    int16_t cw = (int16_t)metrics.tmAveCharWidth, ch = (int16_t)metrics.tmHeight;
    int16_t vscroll = (int16_t)GetSystemMetrics(SM_CXVSCROLL);

    // The client area's origin in the window, frame, caption and menu bar
    // above and beside it.
    RECT window;
    GetWindowRect(hwnd, &window);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    int left = origin.x - window.left, top = origin.y - window.top;

    struct {
        const char *name;
        control_role role;
    } fields[] = {{"in_field", ROLE_IN_NAME}, {"out_field", ROLE_OUT_NAME}, {"chunk_field", ROLE_CHUNK}};
    for (const auto &field : fields) {
        place at = control_place(field.role, cw, ch, vscroll);
        std::printf("%s=(%d %d)\n", field.name, left + at.x + at.width / 2, top + at.y + at.height / 2);
    }
    // The list's rows are the fixed font's height, inside a one-pixel border.
    place list = control_place(ROLE_IN_LIST, cw, ch, vscroll);
    std::printf("list_x=%d\nrow_top=%d\nrow_height=%d\n", left + list.x + 2 * cw, top + list.y + 1 + ch / 2, (int)ch);
    std::printf("list_middle=(%d %d)\n", left + list.x + list.width / 2, top + list.y + list.height / 2);
    return 0;
}
