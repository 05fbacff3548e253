// The clipping a window's drawing obeys: its area within every ancestor's
// client area, less the siblings above it and, with WS_CLIPCHILDREN, its
// children, as a list of rectangles of the top-level surface.
#include <algorithm>
#include <vector>

#include "platform/win/user/user_internal.h"

namespace {

display::Rect intersect(const display::Rect &a, const display::Rect &b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool empty(const display::Rect &r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

// Each rectangle that meets the cut becomes at most four pieces that don't overlap: full-width
// strips above and below, then left and right pieces only as tall as the overlap. Taking 2,3,5,6
// from 0,0,10,10 leaves 0,0,10,3, then 0,6,10,10, then 0,3,2,6 and 5,3,10,6.
void subtract(std::vector<display::Rect> &rects, const display::Rect &cut)
{
    std::vector<display::Rect> out;
    for (const display::Rect &r : rects) {
        display::Rect i = intersect(r, cut);
        if (empty(i)) {
            out.push_back(r);
            continue;
        }
        if (r.top < i.top)
            out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back({r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back({i.right, i.top, r.right, i.bottom});
    }
    rects.swap(out);
}

} // namespace

// The climb ends at the first window without WS_CHILD, so a hidden owner doesn't hide the window
// it owns.
bool really_visible(Window *w)
{
    for (; w; w = (w->style & WS_CHILD) ? window_of(w->parent) : nullptr)
        if (!w->visible)
            return false;
    return true;
}

gdi::Clip visible_clip(Window *w, bool client)
{
    gdi::Clip clip;
    if (!really_visible(w))
        return clip;
    display::Rect area = client ? surface_client(w) : surface_rect(w);
    clip.rects.push_back(area);
    // One level per turn: the area is cut to the parent's client area, then loses the siblings on
    // top, and the parent takes the child's place.
    for (Window *c = w; (c->style & WS_CHILD) && c->parent;) {
        Window *p = window_of(c->parent);
        display::Rect pc = surface_client(p);
        for (display::Rect &r : clip.rects)
            r = intersect(r, pc);
        // Children are listed from bottom to top, so only those after c in the list cover it.
        bool above = false;
        for (HWND s : p->children) {
            if (s == c->handle) {
                above = true;
                continue;
            }
            Window *sw = window_of(s);
            if (above && sw && sw->visible)
                subtract(clip.rects, surface_rect(sw));
        }
        c = p;
    }
    if (client && (w->style & WS_CLIPCHILDREN))
        for (HWND ch : w->children) {
            Window *cw = window_of(ch);
            if (cw && cw->visible)
                subtract(clip.rects, surface_rect(cw));
        }
    // Intersecting with an ancestor can leave empty or even inverted rectangles; they go here, so
    // callers get only real areas.
    clip.rects.erase(std::remove_if(clip.rects.begin(), clip.rects.end(), empty), clip.rects.end());
    return clip;
}
