// Device contexts: made by the window manager on a top-level window's
// surface with the clip it computed, and their state (colours, mode,
// current position) as the drawing calls read and set it.
#include "platform/win/gdi/objects.h"

namespace gdi {

namespace {

// A slot's index never changes, so a handle stays good while the vector grows, but growth can move
// the contexts and leave old Context pointers dangling.
std::vector<Context> contexts; // index = handle - dc_base

} // namespace

// Null for a handle out of range or a slot not in use; callers look the handle up afresh rather
// than keep the pointer.
Context *context(HDC h)
{
    if (h < dc_base || h - dc_base >= (int)contexts.size())
        return nullptr;
    Context *c = &contexts[h - dc_base];
    return c->used ? c : nullptr;
}

HDC dc_create(display::Surface *surface, int origin_x, int origin_y, const Clip &clip)
{
    init_stock();
    size_t i = 0;
    // The lowest free slot is taken first, so a released handle's value can come back for a new
    // context.
    while (i < contexts.size() && contexts[i].used)
        i++;
    if (i == contexts.size()) {
        // At most 4096 slots; with all in use the caller gets 0.
        if (contexts.size() >= 0x1000)
            return 0;
        contexts.emplace_back();
    }
    Context &c = contexts[i];
    c = Context();
    c.used = true;
    c.surface = surface;
    c.ox = origin_x;
    c.oy = origin_y;
    c.clip = clip;
    c.pen = object_base + BLACK_PEN;
    c.brush = object_base + WHITE_BRUSH;
    c.font = object_base + SYSTEM_FONT;
    c.text = RGB(0, 0, 0);
    c.back = RGB(255, 255, 255);
    return (HDC)(dc_base + i);
}

void dc_retarget(HDC hdc, display::Surface *surface, int origin_x, int origin_y, const Clip &clip)
{
    // Pen, brush, font, colours, position and the drawn rectangle carry over to the new surface.
    if (Context *c = context(hdc)) {
        c->surface = surface;
        c->ox = origin_x;
        c->oy = origin_y;
        c->clip = clip;
    }
}

display::Rect dc_take_drawn(HDC hdc)
{
    Context *c = context(hdc);
    if (!c)
        return {0, 0, 0, 0};
    // Reading empties the rectangle, so a second call returns only what was drawn since.
    display::Rect r = c->drawn;
    c->drawn = {0, 0, 0, 0};
    return r;
}

void dc_release(HDC hdc)
{
    if (Context *c = context(hdc))
        *c = Context();
}

void gdi_reset()
{
    objects_reset();
    contexts.clear();
    init_stock();
}

} // namespace gdi

using namespace gdi;

DWORD MoveTo(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
    if (!dc)
        return 0;
    // x goes in the low word and y in the high, 16 bits each: (3, 2) gives 0x00020003.
    DWORD old = (DWORD)MAKELONG(dc->px, dc->py);
    dc->px = x;
    dc->py = y;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    Context *dc = context(hdc);
    if (!dc)
        return 0;
    COLORREF old = dc->text;
    dc->text = colour;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    Context *dc = context(hdc);
    if (!dc)
        return 0;
    COLORREF old = dc->back;
    dc->back = colour;
    return old;
}

int SetBkMode(HDC hdc, int mode)
{
    Context *dc = context(hdc);
    if (!dc)
        return 0;
    int old = dc->mode;
    // Any value but TRANSPARENT is stored as OPAQUE.
    dc->mode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}
