// Where windows are and how big: the frame and client insets of a style, a
// window's rectangles on its top-level surface and on the screen, moving and
// sizing (SetWindowPos), and the window under a point.
#include <algorithm>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user_internal.h"

namespace {

// The class must be checked as well, because style bits mean different things per class: 0x80 is
// DS_MODALFRAME for a dialog but ES_AUTOHSCROLL for an edit control.
bool dialog_modal_frame(const Window *w)
{
    return w->cls && w->cls->name == DIALOG_CLASS && (w->style & DS_MODALFRAME);
}

// Frame thickness of a style.
int frame_of(const Window *w)
{
    // The order decides, since styles combine: a sizing frame wins over the rest. WS_CAPTION is
    // WS_BORDER and WS_DLGFRAME together, so WS_DLGFRAME alone gives the dialog frame, while a
    // full caption falls through to the thin border.
    DWORD s = w->style;
    if (s & WS_THICKFRAME)
        return GetSystemMetrics(SM_CXFRAME);
    if ((s & WS_CAPTION) == WS_DLGFRAME || dialog_modal_frame(w))
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (s & (WS_BORDER | WS_DLGFRAME))
        return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

} // namespace

// The top inset adds up: a frame of 4, a caption of 20 and a menu bar of 18 would give 42. A
// scroll bar takes room only while it is shown, whatever the style says.
void client_insets(const Window *w, int *left, int *top, int *right, int *bottom)
{
    int f = frame_of(w);
    *left = *right = *top = *bottom = f;
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        *top += GetSystemMetrics(SM_CYCAPTION);
    *top += menu_bar_height(w);
    if ((w->style & WS_VSCROLL) && w->vscroll.shown)
        *right += GetSystemMetrics(SM_CXVSCROLL);
    if ((w->style & WS_HSCROLL) && w->hscroll.shown)
        *bottom += GetSystemMetrics(SM_CYHSCROLL);
}

// Calls surface_client for the parent, which calls back here, up to the top-level window at 0,0. A
// child's rect counts from its parent's client corner: with that corner at 4,24 a child at 10,10
// lies at 14,34.
display::Rect surface_rect(Window *w)
{
    if (!(w->style & WS_CHILD) || !w->parent)
        return {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    display::Rect pc = surface_client(window_of(w->parent));
    return {pc.left + w->rect.left, pc.top + w->rect.top, pc.left + w->rect.right, pc.top + w->rect.bottom};
}

display::Rect surface_client(Window *w)
{
    display::Rect r = surface_rect(w);
    int l, t, rr, b;
    client_insets(w, &l, &t, &rr, &b);
    display::Rect c{r.left + l, r.top + t, r.right - rr, r.bottom - b};
    // Insets larger than the window collapse the client area to nothing instead of giving a
    // negative size.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

// Goes down one level per round. A point on the frame, caption or scroll bar belongs to the window
// itself, so the answer is at least top. Disabled windows are found too.
HWND window_from_surface_point(Window *top, int x, int y)
{
    Window *w = top;
    for (;;) {
        display::Rect c = surface_client(w);
        if (x < c.left || x >= c.right || y < c.top || y >= c.bottom)
            return w->handle;
        Window *hit = nullptr;
        // Backwards, because the last created sibling lies on top.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
            Window *cw = window_of(*it);
            if (!cw || !cw->visible)
                continue;
            display::Rect r = surface_rect(cw);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                hit = cw;
                break;
            }
        }
        if (!hit)
            return w->handle;
        w = hit;
    }
}

void surface_fit(Window *w)
{
    // A window of no width or height still gets one pixel, so the surface is not empty.
    int width = std::max(1, w->rect.right - w->rect.left), height = std::max(1, w->rect.bottom - w->rect.top);
    if (!w->surface)
        w->surface = std::make_unique<display::Surface>();
    // An unchanged size keeps the picture; a new one fills it with grey, and the window must be
    // painted again.
    if (w->surface->width == width && w->surface->height == height)
        return;
    w->pixels.assign((size_t)width * height, 0xC0C0C0);
    w->surface->width = width;
    w->surface->height = height;
    // The assignment above may have moved the buffer, so the pointer is taken anew before the
    // display is told.
    w->surface->pixels = w->pixels.data();
    if (w->display_id)
        the_display()->surface_changed(w->display_id, w->surface.get(), w->rect.left, w->rect.top);
}

// The second handle is ignored: stacking stays in creation order. WM_SIZE goes out before WM_MOVE,
// each only when that part really changed.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    RECT old = w->rect;
    if (flags & SWP_NOMOVE) {
        x = old.left;
        y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        cx = old.right - old.left;
        cy = old.bottom - old.top;
    }
    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    SetRect(&w->rect, x, y, x + cx, y + cy);
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = old.right - old.left != cx || old.bottom - old.top != cy;
    bool child = w->style & WS_CHILD;
    if (!child && sized)
        surface_fit(w);
    if (!child && (moved || sized))
        the_display()->surface_changed(w->display_id, w->surface.get(), w->rect.left, w->rect.top);
    // SWP_NOREDRAW suppresses only the repainting; the messages below are still sent. A child also
    // uncovers part of its parent at the old place.
    if ((moved || sized) && w->visible && !(flags & SWP_NOREDRAW)) {
        if (child)
            invalidate_uncovered(window_of(w->parent), &old, hwnd);
        w->frame = true;
        invalidate(w, nullptr, true);
    }
    if (sized) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
    }
    // The WM_SIZE handler may have destroyed the window, so w is looked up again.
    if (moved && (w = window_of(hwnd)))
        send(w, WM_MOVE, 0, MAKELONG(w->rect.left, w->rect.top));
    if (IsWindow(hwnd) && (flags & SWP_SHOWWINDOW))
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (IsWindow(hwnd) && (flags & SWP_HIDEWINDOW))
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

void MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    SetWindowPos(hwnd, 0, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

namespace {

// The screen position of the top-left corner of r, a rectangle of the
// window's top-level surface.
POINT screen_corner(Window *w, const display::Rect &r)
{
    // Only the top-level rect is in screen coordinates. With the top at 100,50 the surface point
    // 14,34 becomes 114,84.
    Window *top = top_of(w);
    POINT p;
    p.x = (int16_t)(top->rect.left + r.left);
    p.y = (int16_t)(top->rect.top + r.top);
    return p;
}

// The screen position of the window's top-left corner.
POINT screen_origin(Window *w)
{
    return screen_corner(w, surface_rect(w));
}

POINT client_origin(Window *w)
{
    return screen_corner(w, surface_client(w));
}

} // namespace

void GetWindowRect(HWND hwnd, RECT *rect)
{
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return;
    POINT p = screen_origin(w);
    // The size comes from the window's own rect, which has the same extent whether it counts from
    // the screen or from a parent.
    SetRect(rect, p.x, p.y, p.x + w->rect.right - w->rect.left, p.y + w->rect.bottom - w->rect.top);
}

void GetClientRect(HWND hwnd, RECT *rect)
{
    Window *w = window_of(hwnd);
    if (!w || !rect)
        return;
    display::Rect c = surface_client(w);
    // Starts at 0,0, so right and bottom are the width and height that WM_SIZE reports.
    SetRect(rect, 0, 0, c.right - c.left, c.bottom - c.top);
}

void ClientToScreen(HWND hwnd, POINT *point)
{
    Window *w = window_of(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin(w);
    point->x = (int16_t)(point->x + o.x);
    point->y = (int16_t)(point->y + o.y);
}

// The inverse of ClientToScreen: with the client corner at 104,74 the screen point 114,84 becomes
// 10,10.
void ScreenToClient(HWND hwnd, POINT *point)
{
    Window *w = window_of(hwnd);
    if (!w || !point)
        return;
    POINT o = client_origin(w);
    point->x = (int16_t)(point->x - o.x);
    point->y = (int16_t)(point->y - o.y);
}

HWND WindowFromPoint(POINT point)
{
    const std::vector<HWND> &top_levels = top_level_windows();
    // From the back, so the topmost visible window that holds the point answers, and the point is
    // then made relative to its surface. No hit gives 0.
    for (auto it = top_levels.rbegin(); it != top_levels.rend(); ++it) {
        Window *t = window_of(*it);
        if (t && t->visible && point.x >= t->rect.left && point.x < t->rect.right && point.y >= t->rect.top &&
            point.y < t->rect.bottom)
            return window_from_surface_point(t, point.x - t->rect.left, point.y - t->rect.top);
    }
    return 0;
}
