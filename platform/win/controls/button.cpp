// The "button" class: push buttons and default push buttons in the Windows
// 3.1 look (grey, raised, a black edge with cut corners, the default one's
// edge heavier). A click by mouse (press and release over it) or by Space
// sends WM_COMMAND with BN_CLICKED to the parent.
#include "platform/win/controls/controls.h"

namespace {

// One per button, made at WM_CREATE and freed at WM_DESTROY. tracking and space say how a press
// began, while pressed is only what is drawn: dragging the mouse off the button clears pressed but
// leaves tracking set, so coming back pushes it in again.
struct ButtonState {
    bool pressed = false;  // drawn pushed in
    bool tracking = false; // mouse held down on it
    bool space = false;    // Space held down on it
    bool focused = false;
};

ButtonState *state(HWND hwnd)
{
    return static_cast<ButtonState *>(control_state(hwnd));
}

// The low four bits of the style hold the button's kind as a number, so they are compared as a
// whole and not tested as a flag.
bool is_default(HWND hwnd)
{
    return (GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

void fill(HDC hdc, int l, int t, int r, int b, int colour)
{
    HBRUSH brush = CreateSolidBrush(GetSysColor(colour));
    RECT rc;
    SetRect(&rc, l, t, r, b);
    FillRect(hdc, &rc, brush);
    DeleteObject(brush);
}

// UpdateWindow paints at once instead of waiting for the message queue, so a press or release is
// seen before click() runs the parent's code. The early return spares a repaint for each mouse
// move or repeated key.
void set_pressed(HWND hwnd, bool pressed)
{
    ButtonState *s = state(hwnd);
    if (s->pressed == pressed)
        return;
    s->pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
}

// SendMessage returns only when the parent has handled the click, and the handler may destroy the
// button. Callers therefore make this their last step and don't touch the state after it.
void click(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    SendMessage(parent, WM_COMMAND, (WPARAM)GetWindowWord(hwnd, GWW_ID), MAKELONG(hwnd, BN_CLICKED));
}

} // namespace

void focus_frame(HDC hdc, const RECT &r, COLORREF ink)
{
    // The right and bottom of a RECT lie outside it, so the far edges are drawn at right - 1 and
    // bottom - 1. With left 0 and right 5 the dots fall at x = 0, 2 and 4.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(hdc, x, r.top, ink);
        SetPixel(hdc, x, r.bottom - 1, ink);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(hdc, r.left, y, ink);
        SetPixel(hdc, r.right - 1, y, ink);
    }
}

namespace {

LRESULT button_on_create(HWND hwnd)
{
    set_control_state(hwnd, new ButtonState);
    return 0;
}

LRESULT button_on_destroy(HWND hwnd)
{
    delete state(hwnd);
    // From here state() answers null, and button_proc hands later messages to DefWindowProc
    // instead of a handler that would use the freed state.
    set_control_state(hwnd, nullptr);
    return 0;
}

LRESULT button_on_paint(HWND hwnd)
{
    ButtonState *s = state(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int w = rc.right, h = rc.bottom;
    int edge = is_default(hwnd) ? 2 : 1;
    // The parent's background shows in the cut corners.
    fill(hdc, 0, 0, w, h, COLOR_WINDOW);
    // The strips stop one pixel short of each corner, at 1 and w - 1 or 1 and h - 1, which leaves
    // the corner pixels in the colour filled above.
    fill(hdc, 1, 0, w - 1, edge, COLOR_WINDOWFRAME);
    fill(hdc, 1, h - edge, w - 1, h, COLOR_WINDOWFRAME);
    fill(hdc, 0, 1, edge, h - 1, COLOR_WINDOWFRAME);
    fill(hdc, w - edge, 1, w, h - 1, COLOR_WINDOWFRAME);
    int l = edge, t = edge, r = w - edge, b = h - edge;
    fill(hdc, l, t, r, b, COLOR_BTNFACE);
    int shift = 0;
    if (s->pressed) {
        fill(hdc, l, t, r, t + 1, COLOR_BTNSHADOW);
        fill(hdc, l, t, l + 1, b, COLOR_BTNSHADOW);
        // The label and the focus frame both move one pixel right and down with a pressed face.
        shift = 1;
    } else {
        fill(hdc, l, t, r - 1, t + 1, COLOR_BTNHIGHLIGHT);
        fill(hdc, l, t, l + 1, b - 1, COLOR_BTNHIGHLIGHT);
        // The shadow is two pixels wide and starts one pixel in, so the highlight keeps the left
        // column and the top row.
        fill(hdc, l + 1, b - 2, r, b, COLOR_BTNSHADOW);
        fill(hdc, r - 2, t + 1, r, b, COLOR_BTNSHADOW);
    }
    char text[256];
    int n = GetWindowText(hwnd, text, sizeof text);
    RECT tr;
    SetRect(&tr, l + shift, t + shift, r + shift, b + shift);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(hdc, text, n, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (s->focused && n > 0) {
        RECT calc;
        // DT_CALCRECT draws nothing and sets the rectangle to the text's size; as it starts at 0,
        // 0, right and bottom are the width and height. With l = 1, r = 79 and a text 30 wide, the
        // frame runs from 23 to 57, two pixels beyond the text on either side.
        SetRect(&calc, 0, 0, 1000, 100);
        DrawText(hdc, text, n, &calc, DT_CALCRECT | DT_SINGLELINE);
        int tw = calc.right, th = calc.bottom;
        RECT f;
        SetRect(&f, (l + r - tw) / 2 - 2 + shift, (t + b - th) / 2 - 1 + shift, (l + r + tw) / 2 + 2 + shift,
                (t + b + th) / 2 + 1 + shift);
        focus_frame(hdc, f, GetSysColor(COLOR_BTNTEXT));
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT button_on_lbuttondown(HWND hwnd)
{
    SetFocus(hwnd);
    // With the capture the button also gets the moves and the release that happen outside it.
    SetCapture(hwnd);
    state(hwnd)->tracking = true;
    set_pressed(hwnd, true);
    return 0;
}

LRESULT button_on_mousemove(HWND hwnd, LPARAM lParam)
{
    ButtonState *s = state(hwnd);
    if (!s->tracking)
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Coordinates are signed 16-bit values: three pixels left of the button arrives as 0xFFFD and
    // must become -3.
    POINT p{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
    set_pressed(hwnd, PtInRect(&rc, p));
    return 0;
}

LRESULT button_on_lbuttonup(HWND hwnd, LPARAM lParam)
{
    ButtonState *s = state(hwnd);
    if (!s->tracking)
        return 0;
    s->tracking = false;
    ReleaseCapture();
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT p{(int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)};
    // The button is drawn raised before the parent hears of the click. A release outside the
    // button ends the press without a click.
    set_pressed(hwnd, false);
    if (PtInRect(&rc, p))
        click(hwnd);
    return 0;
}

LRESULT button_on_keydown(HWND hwnd, WPARAM key)
{
    if (key == VK_SPACE && !state(hwnd)->tracking) {
        state(hwnd)->space = true;
        set_pressed(hwnd, true);
    }
    return 0;
}

LRESULT button_on_keyup(HWND hwnd, WPARAM key)
{
    ButtonState *s = state(hwnd);
    // A Space that went down while another window had the focus, or before the focus was lost,
    // does not click here.
    if (key == VK_SPACE && s->space) {
        s->space = false;
        set_pressed(hwnd, false);
        click(hwnd);
    }
    return 0;
}

LRESULT button_on_focus(HWND hwnd, bool gained)
{
    ButtonState *s = state(hwnd);
    s->focused = gained;
    // Losing the focus gives up a press by mouse or key without a click. pressed is set directly
    // because the repaint below is requested in any case.
    if (!gained) {
        s->space = false;
        if (s->tracking) {
            s->tracking = false;
            ReleaseCapture();
        }
        s->pressed = false;
    }
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT button_on_setstyle(HWND hwnd, WPARAM style, LPARAM redraw)
{
    LONG s = GetWindowLong(hwnd, GWL_STYLE);
    // Only the four bits of the kind change; the other style bits, such as visible or disabled,
    // are kept.
    SetWindowLong(hwnd, GWL_STYLE, (s & ~0x0FL) | (style & 0x0F));
    if (redraw)
        InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

LRESULT button_on_getstate(HWND hwnd)
{
    ButtonState *s = state(hwnd);
    // The bits add up: pressed and focused together answer 0x000C.
    return (s->pressed ? 0x0004 : 0) | (s->focused ? 0x0008 : 0);
}

} // namespace

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handlers use the state without checking it, so messages before WM_CREATE and after
    // WM_DESTROY must not reach them.
    if (message != WM_CREATE && message != WM_NCCREATE && !state(hwnd))
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return button_on_create(hwnd);
    case WM_DESTROY:
        return button_on_destroy(hwnd);
    case WM_PAINT:
        return button_on_paint(hwnd);
    case WM_ERASEBKGND:
        // Claims the background as erased: painting covers the whole client area, and erasing
        // first would only flicker.
        return 1;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click and must count as a press, or
    // fast clicking would lose every other click.
    case WM_LBUTTONDBLCLK:
        return button_on_lbuttondown(hwnd);
    case WM_MOUSEMOVE:
        return button_on_mousemove(hwnd, lParam);
    case WM_LBUTTONUP:
        return button_on_lbuttonup(hwnd, lParam);
    case WM_KEYDOWN:
        return button_on_keydown(hwnd, wParam);
    case WM_KEYUP:
        return button_on_keyup(hwnd, wParam);
    case WM_SETFOCUS:
        return button_on_focus(hwnd, true);
    case WM_KILLFOCUS:
        return button_on_focus(hwnd, false);
    case WM_GETDLGCODE:
        return DLGC_BUTTON | (is_default(hwnd) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case BM_SETSTYLE:
        return button_on_setstyle(hwnd, wParam, lParam);
    case BM_GETSTATE:
        return button_on_getstate(hwnd);
    case BM_SETSTATE:
        set_pressed(hwnd, wParam != 0);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        // DefWindowProc goes first so that a new text is stored before the repaint reads it back
        // with GetWindowText.
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
