// Painting: update rectangles and the WM_PAINT they bring (only when a
// task's queue is otherwise empty, parents before children), BeginPaint and
// EndPaint, window contexts from GetDC, and putting what was drawn on the
// display. A window without WS_CLIPCHILDREN draws over its children, so
// invalidating it invalidates the children it covers too.
#include <algorithm>
#include <map>

#include "platform/win/user/user_internal.h"

namespace {

// The window each open context draws for, to present what it drew.
std::map<HDC, HWND> open_contexts;

bool overlaps(const RECT &a, const RECT &b)
{
    // Edges that only touch do not overlap: spans 0 to 10 and 10 to 20 share no pixel.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Goes depth first and tests a window before its children, which gives parents their turn first. A
// hidden window hides its whole subtree from the search.
HWND first_to_paint(Window *w)
{
    if (!w || !w->visible)
        return 0;
    if (w->update)
        return w->handle;
    for (HWND c : w->children)
        if (HWND h = first_to_paint(window_of(c)))
            return h;
    return 0;
}

HDC open_dc(Window *w, bool client, const RECT *only)
{
    // Windows have no surface of their own below the top level: a child draws on its top window's
    // surface, moved by its origin and cut to its visible part.
    Window *top = top_of(w);
    if (!top || !top->surface)
        return 0;
    gdi::Clip clip = visible_clip(w, client);
    display::Rect origin = client ? surface_client(w) : surface_rect(w);
    if (only) {
        // The rectangle is relative to the window and the clip to the surface: with an origin of
        // 100, a left edge of 10 becomes 110. An empty rectangle leaves no clip rectangles, so
        // nothing can be drawn.
        display::Rect u{origin.left + only->left, origin.top + only->top, origin.left + only->right,
                        origin.top + only->bottom};
        for (display::Rect &r : clip.rects)
            r = {std::max(r.left, u.left), std::max(r.top, u.top), std::min(r.right, u.right),
                 std::min(r.bottom, u.bottom)};
        clip.rects.erase(std::remove_if(clip.rects.begin(), clip.rects.end(),
                                        [](const display::Rect &r) { return r.left >= r.right || r.top >= r.bottom; }),
                         clip.rects.end());
    }
    HDC hdc = gdi::dc_create(top->surface.get(), origin.left, origin.top, clip);
    if (hdc)
        open_contexts[hdc] = w->handle;
    return hdc;
}

void close_dc(HDC hdc)
{
    auto it = open_contexts.find(hdc);
    // Contexts not in the map, such as the screen's from GetDC(0), have no window to present and
    // are only released.
    if (it == open_contexts.end()) {
        gdi::dc_release(hdc);
        return;
    }
    // Taken before the context is released. The window is looked up by handle, as it may have been
    // destroyed while the context was open.
    display::Rect drawn = gdi::dc_take_drawn(hdc);
    if (Window *w = window_of(it->second))
        present_window(w, drawn);
    open_contexts.erase(it);
    gdi::dc_release(hdc);
}

} // namespace

void invalidate(Window *w, const RECT *rect, bool erase)
{
    if (!w || !w->visible || w->destroying)
        return;
    RECT client;
    GetClientRect(w->handle, &client);
    RECT r = client;
    if (rect && !IntersectRect(&r, rect, &client))
        return;
    if (IsRectEmpty(&r))
        return;
    // paint_pending counts the windows waiting and not the rectangles, so it rises only when a
    // window starts to wait; clear_update takes it back once.
    if (!w->update) {
        w->update = true;
        w->update_rect = r;
        if (w->task)
            w->task->paint_pending++;
    } else {
        // One bounding rectangle is kept: (0,0,10,10) and (50,50,60,60) become (0,0,60,60).
        UnionRect(&w->update_rect, &w->update_rect, &r);
    }
    if (erase)
        w->erase = true;
    // A parent that does not clip its children paints over them, so they
    // are painted again after it.
    if (w->style & WS_CLIPCHILDREN)
        return;
    for (HWND c : w->children) {
        Window *cw = window_of(c);
        if (!cw || !cw->visible || !overlaps(cw->rect, r))
            continue;
        RECT cr = r;
        // Two shifts lead from the parent's client area to the child's: for a child at 30 with an
        // inset of 2, 50 becomes 18.
        OffsetRect(&cr, -cw->rect.left, -cw->rect.top);
        int l, t, rr, b;
        client_insets(cw, &l, &t, &rr, &b);
        OffsetRect(&cr, -l, -t);
        cw->frame = true;
        invalidate(cw, &cr, true);
        // When only the child's frame was touched, its client area stays valid and no WM_PAINT
        // will come, so the frame is painted at once.
        if (!cw->update)
            paint_frame(cw);
    }
}

void invalidate_uncovered(Window *parent, const RECT *rect, HWND gone)
{
    if (!parent || parent->destroying)
        return;
    // For a parent without WS_CLIPCHILDREN this call already reaches the children, so the loop
    // below is for the clipping kind only. rect must not be null here, as the loop reads it.
    invalidate(parent, rect, true);
    if (!(parent->style & WS_CLIPCHILDREN))
        return;
    // The parent's own paint leaves its children out, so the siblings that
    // the window covered are painted again themselves.
    for (HWND c : parent->children) {
        Window *cw = window_of(c);
        if (!cw || c == gone || !cw->visible || !overlaps(cw->rect, *rect))
            continue;
        RECT cr = *rect;
        OffsetRect(&cr, -cw->rect.left, -cw->rect.top);
        int l, t, r, b;
        client_insets(cw, &l, &t, &r, &b);
        OffsetRect(&cr, -l, -t);
        cw->frame = true;
        invalidate(cw, &cr, true);
        if (!cw->update)
            paint_frame(cw);
    }
}

void invalidate_frame(Window *w)
{
    // Sent and not queued, so the window's procedure runs before this returns; callers must look
    // up their windows again afterwards.
    if (w && really_visible(w))
        send(w, WM_NCPAINT, 0, 0);
}

void clear_update(Window *w)
{
    // Counted down only for a window that was waiting, which keeps paint_pending in step with the
    // update flags.
    if (w->update && w->task)
        w->task->paint_pending--;
    w->update = false;
    w->erase = false;
    SetRectEmpty(&w->update_rect);
}

HWND next_to_paint(Task *task)
{
    // The count spares a walk through the window trees when the task has nothing to paint.
    if (!task || task->paint_pending <= 0)
        return 0;
    for (HWND h : top_level_windows()) {
        Window *t = window_of(h);
        if (t && t->task == task)
            if (HWND p = first_to_paint(t))
                return p;
    }
    return 0;
}

void forget_contexts(Window *w)
{
    // The contexts stay open and in the map, so the program can still release them, but they no
    // longer refer to the window's surface.
    for (const auto &[hdc, hwnd] : open_contexts)
        if (hwnd == w->handle)
            gdi::dc_retarget(hdc, nullptr, 0, 0, gdi::Clip());
}

void present_window(Window *w, const display::Rect &r)
{
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    Window *top = top_of(w);
    if (top && top->display_id)
        the_display()->present(top->display_id, r);
}

void InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase)
{
    invalidate(window_of(hwnd), rect, erase != 0);
}

void ValidateRect(HWND hwnd, const RECT *)
{
    // The whole update area is dropped, whatever rectangle is passed.
    if (Window *w = window_of(hwnd))
        clear_update(w);
}

BOOL GetUpdateRect(HWND hwnd, RECT *rect, BOOL)
{
    Window *w = window_of(hwnd);
    if (!w || !w->update) {
        if (rect)
            SetRectEmpty(rect);
        return FALSE;
    }
    if (rect)
        *rect = w->update_rect;
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT *paint)
{
    Window *w = window_of(hwnd);
    if (!w || !paint)
        return 0;
    if (w->frame) {
        // Cleared before the send, so that a request for the frame made while it is being painted
        // is kept for the next time.
        w->frame = false;
        send(w, WM_NCPAINT, 0, 0);
        if (!(w = window_of(hwnd)))
            return 0;
    }
    // Copied before clear_update empties it. Clearing ahead of the drawing means that an
    // invalidation made during the paint counts as new and brings another WM_PAINT.
    RECT area = w->update_rect;
    if (!w->update)
        SetRectEmpty(&area);
    bool erase = w->erase;
    clear_update(w);
    HDC hdc = open_dc(w, true, &area);
    paint->hdc = hdc;
    paint->rcPaint = area;
    paint->fRestore = FALSE;
    paint->fIncUpdate = FALSE;
    paint->fErase = FALSE;
    // A zero answer to WM_ERASEBKGND means that the background was not erased, and fErase then
    // tells the program to do it.
    if (erase && hdc)
        paint->fErase = send(w, WM_ERASEBKGND, hdc, 0) ? FALSE : TRUE;
    if ((w = window_of(hwnd)))
        w->painting = true;
    return hdc;
}

void EndPaint(HWND hwnd, const PAINTSTRUCT *paint)
{
    if (Window *w = window_of(hwnd))
        w->painting = false;
    // Closing the context is what puts the drawing on the display, and it is released even when
    // the window is gone.
    if (paint)
        close_dc(paint->hdc);
}

// GetDC(0) is the screen's context: it measures text, and its drawing goes
// nowhere.
HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return gdi::dc_create(nullptr, 0, 0, gdi::Clip());
    Window *w = window_of(hwnd);
    return w ? open_dc(w, true, nullptr) : 0;
}

HDC window_dc(Window *w)
{
    return open_dc(w, false, nullptr);
}

int ReleaseDC(HWND, HDC hdc)
{
    close_dc(hdc);
    return 1;
}

void UpdateWindow(HWND hwnd)
{
    Window *w = window_of(hwnd);
    if (!w || !really_visible(w))
        return;
    if (w->update) {
        // Sent straight to the procedure, without waiting for the queue to empty.
        send(w, WM_PAINT, 0, 0);
        if (!(w = window_of(hwnd)))
            return;
    }
    // A copy, because the children's paint code may create or destroy siblings; a handle that has
    // gone stale is passed over by the recursive call.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        UpdateWindow(c);
}
