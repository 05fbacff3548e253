// The software rasteriser: filled and inverted rectangles, lines, pixels and
// icons, each clipped to the rectangles the window manager gave the context.
#include <algorithm>

#include "platform/win/gdi/objects.h"

namespace gdi {

// Draws into the 32-bit surface of a device context. The calls look up the context and its pen or
// brush by handle, turn the colour into a pixel here, and mostly end in fill or invert. Those two
// go through clipped_rows, which adds the context's origin, cuts to the clip and the surface, and
// widens the drawn box. GetPixel and DrawIcon add the origin themselves. A COLORREF has red in its
// low byte and a pixel has blue there, so 0x00800000 becomes 0x000080.
uint32_t pixel_of(COLORREF c)
{
    return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
}

void note_drawn(Context *dc, const display::Rect &r)
{
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    display::Rect &d = dc->drawn;
    // An empty box is replaced, not joined; otherwise its initial zeros would stretch the result
    // to the surface's corner.
    if (d.left >= d.right || d.top >= d.bottom) {
        d = r;
        return;
    }
    d.left = std::min(d.left, r.left);
    d.top = std::min(d.top, r.top);
    d.right = std::max(d.right, r.right);
    d.bottom = std::max(d.bottom, r.bottom);
}

// Hands each clipped row of a rectangle given in logical coordinates to
// `row` (the row's first pixel, and the columns from l to r), and notes
// what was drawn.
namespace {

template <typename Row>
void clipped_rows(Context *dc, int left, int top, int right, int bottom, Row row)
{
    display::Surface *s = dc->surface;
    if (!s || !s->pixels)
        return;
    left += dc->ox;
    right += dc->ox;
    top += dc->oy;
    bottom += dc->oy;
    // Each clip rectangle is handled on its own, so invert relies on them not overlapping: a pixel
    // lying in two would be flipped twice and look untouched.
    for (const display::Rect &c : dc->clip.rects) {
        // The bounds 0 and width, like those for the rows below, keep the writes inside the pixel
        // array even where a clip rectangle reaches past the surface.
        int l = std::max({left, c.left, 0}), r = std::min({right, c.right, s->width});
        int t = std::max({top, c.top, 0}), b = std::min({bottom, c.bottom, s->height});
        if (l >= r || t >= b)
            continue;
        for (int y = t; y < b; y++)
            row(s->pixels + (size_t)y * s->width, l, r);
        note_drawn(dc, {l, t, r, b});
    }
}

} // namespace

// Fills a rectangle given in logical coordinates, clipped.
void fill(Context *dc, int left, int top, int right, int bottom, uint32_t colour)
{
    clipped_rows(dc, left, top, right, bottom, [colour](uint32_t *line, int l, int r) { std::fill(line + l, line + r, colour); });
}

void invert(Context *dc, int left, int top, int right, int bottom)
{
    clipped_rows(dc, left, top, right, bottom, [](uint32_t *line, int l, int r) {
        // Flips the three colour bytes and leaves the top one; a second pass over the same pixels
        // restores them.
        for (int x = l; x < r; x++)
            line[x] ^= 0xFFFFFF;
    });
}

// Takes surface coordinates, with the origin already added, and reads the surface without a null
// check, so callers must make sure there is one.
bool inside_clip(const Context *dc, int x, int y)
{
    const display::Surface *s = dc->surface;
    if (x < 0 || y < 0 || x >= s->width || y >= s->height)
        return false;
    for (const display::Rect &c : dc->clip.rects)
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
            return true;
    return false;
}

} // namespace gdi

using namespace gdi;

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    Context *dc = context(hdc);
    if (!dc)
        return FALSE;
    Object *pen = object(dc->pen);
    Object *brush = object(dc->brush);
    bool has_pen = pen && pen->style != PS_NULL;
    if (!has_pen) {
        // Without a pen the filled area loses the right and bottom edge too.
        if (brush && !brush->style)
            fill(dc, left, top, right - 1, bottom - 1, pixel_of(brush->colour));
        return TRUE;
    }
    // The right and bottom edges are exclusive. For 0, 0, 10, 10 the border lies on rows and
    // columns 0 and 9, and the brush fills 1 to 8.
    if (brush && !brush->style)
        fill(dc, left + 1, top + 1, right - 1, bottom - 1, pixel_of(brush->colour));
    // Without this an empty rectangle could still get a stroke, as the left edge is always one
    // pixel wide.
    if (right - left < 1 || bottom - top < 1)
        return TRUE;
    uint32_t ink = pixel_of(pen->colour);
    fill(dc, left, top, right, top + 1, ink);
    fill(dc, left, bottom - 1, right, bottom, ink);
    fill(dc, left, top, left + 1, bottom, ink);
    fill(dc, right - 1, top, right, bottom, ink);
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
    if (!dc)
        return FALSE;
    Object *pen = object(dc->pen);
    if (pen && pen->style != PS_NULL) {
        uint32_t ink = pixel_of(pen->colour);
        int x0 = dc->px, y0 = dc->py;
        // Bresenham's algorithm, with dy kept negative so that one error term serves both axes.
        // From (0, 0) to (3, 1) err starts at 2, and the pixels drawn are (0, 0), (1, 0) and (2,
        // 1).
        int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy;
        // The end point itself is not drawn, as in GDI.
        while (x0 != x || y0 != y) {
            fill(dc, x0, y0, x0 + 1, y0 + 1, ink);
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // The position moves even when the pen is null or missing, since the next LineTo starts from
    // it.
    dc->px = x;
    dc->py = y;
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    Context *dc = context(hdc);
    if (!dc)
        return FALSE;
    // A negative size extends to the left or upwards: x 10 with width -4 covers 6 to 9. Without
    // the swap the rectangle would count as empty and draw nothing.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    switch (rop) {
    case BLACKNESS:
        fill(dc, x, y, x + width, y + height, 0);
        break;
    case WHITENESS:
        fill(dc, x, y, x + width, y + height, 0xFFFFFF);
        break;
    case DSTINVERT:
        invert(dc, x, y, x + width, y + height);
        break;
    default: {
        Object *brush = object(dc->brush);
        if (brush && !brush->style)
            fill(dc, x, y, x + width, y + height, pixel_of(brush->colour));
    }
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    Context *dc = context(hdc);
    if (!dc)
        return (COLORREF)-1;
    fill(dc, x, y, x + 1, y + 1, pixel_of(colour));
    return colour;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
    // The surface is tested before inside_clip, which reads it. A pixel outside the clip gives the
    // same answer as a bad context.
    if (!dc || !dc->surface || !inside_clip(dc, x + dc->ox, y + dc->oy))
        return (COLORREF)-1;
    uint32_t p = dc->surface->pixels[(size_t)(y + dc->oy) * dc->surface->width + x + dc->ox];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    Context *dc = context(hdc);
    if (!dc || !icon)
        return FALSE;
    // The icon is drawn without clipped_rows, so the origin is added here and the clip passed
    // along.
    icon_draw(icon, dc->surface, x + dc->ox, y + dc->oy, dc->clip);
    // The whole 32 by 32 box is noted, not cut to the clip, so the drawn box can reach past what
    // was visible.
    note_drawn(dc, {x + dc->ox, y + dc->oy, x + dc->ox + 32, y + dc->oy + 32});
    return TRUE;
}

int FillRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    Context *dc = context(hdc);
    Object *b = object(brush);
    if (!dc || !rect || !b || b->kind != Kind::brush)
        return 0;
    // A null brush paints nothing but still counts as success here, whereas FrameRect answers 0
    // for it.
    if (!b->style)
        fill(dc, rect->left, rect->top, rect->right, rect->bottom, pixel_of(b->colour));
    return 1;
}

int FrameRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    Context *dc = context(hdc);
    Object *b = object(brush);
    if (!dc || !rect || !b || b->kind != Kind::brush || b->style)
        return 0;
    uint32_t c = pixel_of(b->colour);
    const RECT &r = *rect;
    // Four strips one pixel thick, all inside the rectangle; the corners are painted twice, which
    // a plain fill doesn't show.
    fill(dc, r.left, r.top, r.right, r.top + 1, c);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, c);
    fill(dc, r.left, r.top, r.left + 1, r.bottom, c);
    fill(dc, r.right - 1, r.top, r.right, r.bottom, c);
    return 1;
}
