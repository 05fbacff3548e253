// The "static" class: text flush left (wrapped at words), centred or flush
// right, text without wrapping, icons (the text names the icon resource)
// and plain rectangles. A static takes no input.
#include "platform/win/controls/controls.h"

namespace {

// One per window, made at WM_CREATE and deleted at WM_DESTROY. The icon stays 0 unless an SS_ICON
// control loads one or STM_SETICON sets it.
struct StaticState {
    HICON icon = 0;
};

StaticState *state(HWND hwnd)
{
    return static_cast<StaticState *>(control_state(hwnd));
}

LRESULT static_on_create(HWND hwnd, LPARAM lParam)
{
    auto *s = new StaticState;
    set_control_state(hwnd, s);
    const CREATESTRUCT *cs = static_cast<const CREATESTRUCT *>(PtrFromLParam(lParam));
    // The low four bits of the style hold one kind as a number, not as flags, so they are masked
    // and compared whole. An icon is loaded only when the window was created with a non-empty
    // name.
    if ((GetWindowLong(hwnd, GWL_STYLE) & 0x0F) == SS_ICON && cs && cs->lpszName && *cs->lpszName) {
        s->icon = LoadIcon(cs->hInstance, cs->lpszName);
        // An icon control takes the system's icon size, whatever size it was created with; its
        // position stays.
        SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), SWP_NOMOVE | SWP_NOZORDER);
    }
    return 0;
}

LRESULT static_on_destroy(HWND hwnd)
{
    delete state(hwnd);
    // With the pointer cleared, messages that come after WM_DESTROY fall to DefWindowProc in
    // static_proc instead of reaching the deleted state.
    set_control_state(hwnd, nullptr);
    return 0;
}

LRESULT static_on_paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    int kind = (int)(style & 0x0F);
    // The whole client area is filled here because WM_ERASEBKGND paints nothing; without it, old
    // text would show through the transparent text drawn below.
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &rc, back);
    DeleteObject(back);
    switch (kind) {
    case SS_ICON:
        DrawIcon(hdc, 0, 0, state(hwnd)->icon);
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        int stock = kind == SS_BLACKRECT ? BLACK_BRUSH : kind == SS_GRAYRECT ? GRAY_BRUSH : WHITE_BRUSH;
        FillRect(hdc, &rc, GetStockObject(stock));
        break;
    }
    case SS_BLACKFRAME:
        FrameRect(hdc, &rc, GetStockObject(BLACK_BRUSH));
        break;
    default: {
        // Longer text is drawn cut to 511 bytes and the closing zero.
        char text[512];
        int n = GetWindowText(hwnd, text, sizeof text);
        UINT format = DT_WORDBREAK | DT_EXPANDTABS;
        if (kind == SS_CENTER)
            format |= DT_CENTER;
        else if (kind == SS_RIGHT)
            format |= DT_RIGHT;
        else if (kind == SS_LEFTNOWORDWRAP || kind == SS_SIMPLE)
            format = DT_SINGLELINE;
        // This flag lies outside the four kind bits, so it is tested on the full style and
        // combines with each text kind.
        if (style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        DrawText(hdc, text, n, &rc, format);
    }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

} // namespace

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until WM_CREATE has set the state there is none to use, and the handlers below read it
    // unchecked.
    if (message != WM_CREATE && message != WM_NCCREATE && !state(hwnd))
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return static_on_create(hwnd, lParam);
    case WM_DESTROY:
        return static_on_destroy(hwnd);
    case WM_PAINT:
        return static_on_paint(hwnd);
    case WM_ERASEBKGND:
        return 1;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    // Answers the icon it replaces, without destroying it; the control keeps its size.
    case STM_SETICON: {
        HICON old = state(hwnd)->icon;
        state(hwnd)->icon = (HICON)wParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case WM_SETTEXT:
    case WM_ENABLE: {
        // The default handling runs first, so that the repaint finds the new text or enabled
        // state.
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
