// The default window procedure and the non-client area it owns: the
// Windows 3.1 frame (border, thick or dialog frame), the caption with its
// system-menu box and sizing boxes, the menu bar and the vertical scroll
// bar, drawn here, hit-tested here, and turned into WM_CLOSE, menu commands
// and WM_VSCROLL; the caption drags its window and the minimise box hands it
// to the display as an icon.
#include <algorithm>
#include <cstring>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user_internal.h"

namespace {

enum Hit {
    ht_nowhere = 0,
    ht_client = 1,
    ht_caption = 2,
    ht_sysmenu = 3,
    ht_menu = 5,
    ht_vscroll = 7,
    ht_minbutton = 8,
    ht_maxbutton = 9,
    ht_border = 18,
};

HWND dragging = 0; // the window whose thumb is being dragged
int drag_grab = 0;

// A window dragged by its caption (no window manager frames it): its handle
// and where in it the caption was grabbed.
HWND caption_drag = 0;
int caption_grab_x = 0, caption_grab_y = 0;

HBRUSH sys_brush(int index)
{
    static HBRUSH brushes[32];
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(GetSysColor(index));
    return brushes[index];
}

void fill(HDC hdc, int l, int t, int r, int b, int colour)
{
    RECT rc;
    SetRect(&rc, l, t, r, b);
    FillRect(hdc, &rc, sys_brush(colour));
}

// A raised grey box with a black edge, as the caption's boxes and the
// scroll bar's arrows and thumb.
void raised_box(HDC hdc, int l, int t, int r, int b)
{
    fill(hdc, l, t, r, b, COLOR_WINDOWFRAME);
    fill(hdc, l + 1, t + 1, r - 1, b - 1, COLOR_BTNFACE);
    fill(hdc, l + 1, t + 1, r - 2, t + 2, COLOR_BTNHIGHLIGHT);
    fill(hdc, l + 1, t + 1, l + 2, b - 2, COLOR_BTNHIGHLIGHT);
    fill(hdc, l + 1, b - 2, r - 1, b - 1, COLOR_BTNSHADOW);
    fill(hdc, r - 2, t + 1, r - 1, b - 1, COLOR_BTNSHADOW);
}

// A solid triangle of rows pointing up (dir -1) or down (dir 1), centred,
// as large as the layer's scale makes the box around it.
void triangle(HDC hdc, int cx, int cy, int dir)
{
    int rows = gdi::scaled(4);
    for (int i = 0; i < rows; i++) {
        int y = cy + dir * (i - rows / 2);
        int half = rows - 1 - i;
        fill(hdc, cx - half, y, cx + half + 1, y + 1, COLOR_BTNTEXT);
    }
}

struct Parts {
    int frame = 0;
    RECT caption{}; // empty without a caption
    RECT sysmenu{}, minbox{}, maxbox{};
    RECT menu{};
    RECT vscroll{};
};

Parts parts_of(Window *w)
{
    Parts p;
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    int l, t, r, b;
    client_insets(w, &l, &t, &r, &b);
    p.frame = l;
    int f = l;
    int top = f;
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int ch = GetSystemMetrics(SM_CYCAPTION);
        SetRect(&p.caption, f, f, W - f, f + ch);
        int box = ch - 1;
        if (w->style & WS_SYSMENU)
            SetRect(&p.sysmenu, f, f, f + box, f + box);
        int x = W - f;
        if (w->style & WS_MAXIMIZEBOX) {
            SetRect(&p.maxbox, x - box, f, x, f + box);
            x -= box;
        }
        if (w->style & WS_MINIMIZEBOX)
            SetRect(&p.minbox, x - box, f, x, f + box);
        top += ch;
    }
    int mh = menu_bar_height(w);
    if (mh)
        SetRect(&p.menu, f, top, W - f, top + mh);
    if ((w->style & WS_VSCROLL) && w->vscroll.shown)
        SetRect(&p.vscroll, W - r, t, W - f, H - b);
    return p;
}

bool inside(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The thumb's top in the scroll bar (window coordinates), or -1 when the
// range is empty.
int thumb_top(Window *w, const RECT &bar)
{
    const ScrollState &s = w->vscroll;
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int track = bar.bottom - bar.top - 2 * arrow - arrow;
    if (s.max <= s.min || track <= 0)
        return -1;
    int pos = std::clamp(s.pos, s.min, s.max);
    return bar.top + arrow + (int)((long)track * (pos - s.min) / (s.max - s.min));
}

void paint_scroll(Window *w, HDC hdc, const RECT &bar)
{
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    fill(hdc, bar.left, bar.top, bar.right, bar.bottom, COLOR_WINDOWFRAME);
    fill(hdc, bar.left + 1, bar.top, bar.right, bar.bottom, COLOR_SCROLLBAR);
    raised_box(hdc, bar.left, bar.top, bar.right, bar.top + arrow);
    triangle(hdc, (bar.left + bar.right) / 2, bar.top + arrow / 2, -1);
    raised_box(hdc, bar.left, bar.bottom - arrow, bar.right, bar.bottom);
    triangle(hdc, (bar.left + bar.right) / 2, bar.bottom - arrow / 2, 1);
    int tt = thumb_top(w, bar);
    if (tt >= 0)
        raised_box(hdc, bar.left, tt, bar.right, tt + arrow);
}

void scroll_to(Window *w, const RECT &bar, int y, UINT code)
{
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int track = bar.bottom - bar.top - 3 * arrow;
    const ScrollState &s = w->vscroll;
    if (track <= 0 || s.max <= s.min)
        return;
    int top = y - drag_grab - (bar.top + arrow);
    int pos = s.min + (int)((long)(s.max - s.min) * std::clamp(top, 0, track) / track);
    send(w, WM_VSCROLL, code, MAKELONG(pos, 0));
}

} // namespace

void paint_frame(Window *w)
{
    if (!really_visible(w))
        return;
    HDC hdc = window_dc(w);
    if (!hdc)
        return;
    Parts p = parts_of(w);
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    Window *top = top_of(w);
    bool is_active = top && top->handle == active_window();
    int f = p.frame;
    if (f > 0) {
        fill(hdc, 0, 0, W, f, COLOR_WINDOWFRAME);
        fill(hdc, 0, H - f, W, H, COLOR_WINDOWFRAME);
        fill(hdc, 0, 0, f, H, COLOR_WINDOWFRAME);
        fill(hdc, W - f, 0, W, H, COLOR_WINDOWFRAME);
        if (f > 2) {
            int band = (w->style & WS_THICKFRAME) ? (is_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                  : (is_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
            fill(hdc, 1, 1, W - 1, f - 1, band);
            fill(hdc, 1, H - f + 1, W - 1, H - 1, band);
            fill(hdc, 1, 1, f - 1, H - 1, band);
            fill(hdc, W - f + 1, 1, W - 1, H - 1, band);
        }
    }
    if (!IsRectEmpty(&p.caption)) {
        const RECT &c = p.caption;
        fill(hdc, c.left, c.top, c.right, c.bottom - 1, is_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        fill(hdc, c.left, c.bottom - 1, c.right, c.bottom, COLOR_WINDOWFRAME);
        RECT text = c;
        text.left = p.sysmenu.right;
        text.right = (int16_t)(p.minbox.left ? p.minbox.left : p.maxbox.left ? p.maxbox.left : c.right);
        text.bottom = (int16_t)(c.bottom - 1);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(is_active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(hdc, w->text.c_str(), (int)w->text.size(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (!IsRectEmpty(&p.sysmenu)) {
            const RECT &s = p.sysmenu;
            fill(hdc, s.left, s.top, s.right + 1, s.bottom, COLOR_WINDOWFRAME);
            fill(hdc, s.left, s.top, s.right, s.bottom, COLOR_BTNFACE);
            int cy = (s.top + s.bottom) / 2;
            fill(hdc, s.left + 3, cy - 2, s.right - 2, cy + 2, COLOR_WINDOWFRAME);
            fill(hdc, s.left + 4, cy - 1, s.right - 4, cy + 1, COLOR_BTNHIGHLIGHT);
        }
        if (!IsRectEmpty(&p.minbox)) {
            raised_box(hdc, p.minbox.left, p.minbox.top, p.minbox.right, p.minbox.bottom);
            triangle(hdc, (p.minbox.left + p.minbox.right) / 2, (p.minbox.top + p.minbox.bottom) / 2, 1);
        }
        if (!IsRectEmpty(&p.maxbox)) {
            raised_box(hdc, p.maxbox.left, p.maxbox.top, p.maxbox.right, p.maxbox.bottom);
            triangle(hdc, (p.maxbox.left + p.maxbox.right) / 2, (p.maxbox.top + p.maxbox.bottom) / 2, -1);
        }
    }
    if (!IsRectEmpty(&p.menu))
        menu_paint_bar(w, hdc, p.menu.left, p.menu.top, p.menu.right - p.menu.left);
    if (!IsRectEmpty(&p.vscroll))
        paint_scroll(w, hdc, p.vscroll);
    ReleaseDC(w->handle, hdc);
}

int hit_test(Window *w, int x, int y)
{
    display::Rect r = surface_rect(w);
    int wx = x - r.left, wy = y - r.top;
    Parts p = parts_of(w);
    if (inside(p.sysmenu, wx, wy))
        return ht_sysmenu;
    if (inside(p.minbox, wx, wy))
        return ht_minbutton;
    if (inside(p.maxbox, wx, wy))
        return ht_maxbutton;
    if (inside(p.caption, wx, wy))
        return ht_caption;
    if (inside(p.menu, wx, wy))
        return ht_menu;
    if (inside(p.vscroll, wx, wy))
        return ht_vscroll;
    display::Rect c = surface_client(w);
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
        return ht_client;
    return ht_border;
}

Window *scroll_dragging()
{
    return window_of(dragging);
}

void scroll_mouse(Window *w, UINT message, int, int y)
{
    HWND h = w->handle;
    display::Rect r = surface_rect(w);
    int wy = y - r.top;
    Parts p = parts_of(w);
    const RECT &bar = p.vscroll;
    if (message == WM_MOUSEMOVE) {
        if (dragging == h)
            scroll_to(w, bar, wy, SB_THUMBTRACK);
        return;
    }
    if (message == WM_LBUTTONUP) {
        if (dragging == h) {
            dragging = 0;
            scroll_to(w, bar, wy, SB_THUMBPOSITION);
            if ((w = window_of(h)))
                send(w, WM_VSCROLL, SB_ENDSCROLL, 0);
        }
        dragging = 0;
        return;
    }
    int arrow = GetSystemMetrics(SM_CYVSCROLL);
    int tt = thumb_top(w, bar);
    UINT code;
    if (wy < bar.top + arrow)
        code = SB_LINEUP;
    else if (wy >= bar.bottom - arrow)
        code = SB_LINEDOWN;
    else if (tt < 0)
        return;
    else if (wy < tt)
        code = SB_PAGEUP;
    else if (wy >= tt + arrow)
        code = SB_PAGEDOWN;
    else {
        dragging = h;
        drag_grab = wy - tt;
        return;
    }
    send(w, WM_VSCROLL, code, 0);
    if ((w = window_of(h)))
        send(w, WM_VSCROLL, SB_ENDSCROLL, 0);
}

bool caption_dragging(const display::Event &e)
{
    Window *w = caption_drag ? window_of(caption_drag) : nullptr;
    if (!w) {
        caption_drag = 0;
        return false;
    }
    if (e.type == display::EventType::mouse_up)
        caption_drag = 0;
    else if (e.type == display::EventType::mouse_move && e.surface == w->display_id)
        SetWindowPos(w->handle, 0, w->rect.left + e.x - caption_grab_x, w->rect.top + e.y - caption_grab_y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    return true;
}

LRESULT nonclient_button(Window *w, UINT message, int hit, int x, int y)
{
    Window *top = top_of(w);
    switch (hit) {
    case ht_caption:
        if (message == WM_NCLBUTTONDOWN && !(w->style & WS_CHILD)) {
            caption_drag = w->handle;
            caption_grab_x = x;
            caption_grab_y = y;
        }
        return 0;
    case ht_minbutton:
        if (message == WM_NCLBUTTONUP)
            PostMessage(top->handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
    case ht_sysmenu:
        if (message == WM_NCLBUTTONDBLCLK)
            PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (message == WM_NCLBUTTONDOWN)
            menu_system(top);
        return 0;
    case ht_menu:
        if (message == WM_NCLBUTTONDOWN)
            menu_bar_click(w, x, y);
        return 0;
    case ht_vscroll:
        if (message != WM_NCLBUTTONUP)
            scroll_mouse(w, WM_LBUTTONDOWN, x, y);
        return 0;
    }
    return 0;
}

namespace {

void surface_point(Window *w, LPARAM lParam, int *x, int *y)
{
    Window *top = top_of(w);
    *x = (int16_t)LOWORD(lParam) - top->rect.left;
    *y = (int16_t)HIWORD(lParam) - top->rect.top;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCPAINT:
        paint_frame(w);
        return 0;
    case WM_NCACTIVATE:
        paint_frame(w);
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH b = w->cls->background;
        if (!b)
            return 0;
        if (b <= COLOR_BTNHIGHLIGHT + 1)
            b = sys_brush(b - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wParam, &rc, b);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        const char *text = (const char *)PtrFromLParam(lParam);
        w->text = text ? text : "";
        if (!(w->style & WS_CHILD))
            the_display()->set_title(w->display_id, w->text.c_str());
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            invalidate_frame(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buffer = (char *)PtrFromLParam(lParam);
        if (!buffer || wParam == 0)
            return 0;
        size_t n = std::min(w->text.size(), (size_t)wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE && (w->style & WS_MINIMIZEBOX))
            the_display()->iconify(w->display_id);
        else if ((wParam & 0xFFF0) == SC_KEYMENU)
            menu_key(top_of(w), (UINT)LOWORD(lParam), true);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
        int x, y;
        surface_point(w, lParam, &x, &y);
        return nonclient_button(w, message, (int)wParam, x, y);
    }
    case WM_SYSKEYUP:
        if (wParam == VK_MENU && alt_was_alone())
            SendMessage(top_of(w)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            PostMessage(top_of(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (wParam == VK_SPACE)
            menu_system(top_of(w));
        else if (wParam != VK_MENU)
            menu_key(top_of(w), wParam, true);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !focus_being_set()) {
            HWND f = GetFocus();
            if (!f || (f != hwnd && !IsChild(hwnd, f)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;
    }
    return 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    Window *w = window_of(hwnd);
    if (!w || bar != SB_VERT)
        return 0;
    int old = w->vscroll.pos;
    w->vscroll.pos = std::clamp(pos, w->vscroll.min, std::max(w->vscroll.min, w->vscroll.max));
    if (redraw && old != w->vscroll.pos)
        invalidate_frame(w);
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    Window *w = window_of(hwnd);
    return w && bar == SB_VERT ? w->vscroll.pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw)
{
    Window *w = window_of(hwnd);
    if (!w || bar != SB_VERT)
        return;
    bool changed = w->vscroll.min != min_pos || w->vscroll.max != max_pos;
    w->vscroll.min = min_pos;
    w->vscroll.max = max_pos;
    w->vscroll.pos = std::clamp(w->vscroll.pos, min_pos, std::max(min_pos, max_pos));
    if (redraw && changed)
        invalidate_frame(w);
}

void GetScrollRange(HWND hwnd, int bar, int *min_pos, int *max_pos)
{
    Window *w = window_of(hwnd);
    if (min_pos)
        *min_pos = w && bar == SB_VERT ? w->vscroll.min : 0;
    if (max_pos)
        *max_pos = w && bar == SB_VERT ? w->vscroll.max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window *w = window_of(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_BOTH) || w->vscroll.shown == (show != 0))
        return;
    w->vscroll.shown = show != 0;
    w->frame = true;
    invalidate(w, nullptr, true);
    RECT rc;
    GetClientRect(hwnd, &rc);
    send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
}
