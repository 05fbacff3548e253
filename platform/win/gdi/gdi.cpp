// The GDI of the layer: stock and created objects, device contexts on a
// window's surface, and the drawing calls (rectangles, lines, text, filled
// areas) done by a small software renderer, each clipped to the rectangles
// the window manager gave the context. Also the USER calls that are pure
// drawing or rectangle arithmetic: DrawText, FillRect, FrameRect, the
// system colours and the RECT helpers.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/gdi/font.h"
#include "platform/win/gdi/gdi_internal.h"

namespace gdi {

namespace {

enum class Kind { none, brush, pen, font };

// An entry of the object table. Its kind decides which fields count: a brush uses colour and
// style, a pen colour and style, a font only the font field. Kind::none marks a free slot.
struct Object {
    Kind kind = Kind::none;
    COLORREF colour = 0;
    int style = 0; // pen: PS_; brush: 1 when null
    FontKind font = FontKind::system;
    bool stock = false;
};

// The state of one device context. The origin ox, oy, the clip and the drawn box are in surface
// pixels, while the current position px, py is logical. The surface is borrowed: releasing the
// context does not free it.
struct Context {
    bool used = false;
    display::Surface *surface = nullptr;
    int ox = 0, oy = 0;
    Clip clip;
    HGDIOBJ pen = 0, brush = 0, font = 0;
    COLORREF text = 0, back = 0;
    int mode = OPAQUE;
    int px = 0, py = 0;
    display::Rect drawn{0, 0, 0, 0};
};

// The bases keep the handle ranges apart. Both tables stop growing at 0x1000 entries, so objects
// take 0x1000 to 0x1FFF and contexts 0x2000 to 0x2FFF, and a handle of one kind fails the range
// check of the other.
constexpr HANDLE object_base = 0x1000;
constexpr HANDLE dc_base = 0x2000;
// Stock handles are object_base plus the stock number, so these first slots are reserved and
// new_object searches behind them.
constexpr int stock_count = 17;

std::vector<Object> objects;   // index = handle - object_base
std::vector<Context> contexts; // index = handle - dc_base

// Fills the reserved slots once; a table that already has entries is left alone, so the functions
// that need stock objects can call this freely. Numbers given no entry here stay Kind::none, and
// GetStockObject answers 0 for them.
void init_stock()
{
    if (!objects.empty())
        return;
    objects.resize(stock_count);
    auto brush = [](int i, COLORREF c, int null) { objects[i] = Object{Kind::brush, c, null, FontKind::system, true}; };
    auto pen = [](int i, COLORREF c, int style) { objects[i] = Object{Kind::pen, c, style, FontKind::system, true}; };
    auto font = [](int i, FontKind f) { objects[i] = Object{Kind::font, 0, 0, f, true}; };
    brush(WHITE_BRUSH, RGB(255, 255, 255), 0);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), 0);
    brush(GRAY_BRUSH, RGB(128, 128, 128), 0);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), 0);
    brush(BLACK_BRUSH, RGB(0, 0, 0), 0);
    brush(NULL_BRUSH, 0, 1);
    pen(WHITE_PEN, RGB(255, 255, 255), PS_SOLID);
    pen(BLACK_PEN, RGB(0, 0, 0), PS_SOLID);
    pen(NULL_PEN, 0, PS_NULL);
    font(OEM_FIXED_FONT, FontKind::fixed);
    font(ANSI_FIXED_FONT, FontKind::fixed);
    font(ANSI_VAR_FONT, FontKind::system);
    font(SYSTEM_FONT, FontKind::system);
    font(DEVICE_DEFAULT_FONT, FontKind::system);
    font(SYSTEM_FIXED_FONT, FontKind::fixed);
}

// Turns a handle into its table entry, or null when it is out of range or the slot is free. The
// pointer lasts only until new_object grows the table, which may move the entries, so look it up
// again after creating an object.
Object *object(HGDIOBJ h)
{
    init_stock();
    if (h < object_base || h - object_base >= (int)objects.size())
        return nullptr;
    Object *o = &objects[h - object_base];
    return o->kind == Kind::none ? nullptr : o;
}

// Puts the object in the first free slot behind the stock ones, else at the end. Handles are
// therefore reused after DeleteObject. Answers 0 once the table holds 0x1000 entries and none is
// free.
HGDIOBJ new_object(const Object &o)
{
    init_stock();
    for (size_t i = stock_count; i < objects.size(); i++) {
        if (objects[i].kind == Kind::none) {
            objects[i] = o;
            return (HGDIOBJ)(object_base + i);
        }
    }
    if (objects.size() >= 0x1000)
        return 0;
    objects.push_back(o);
    return (HGDIOBJ)(object_base + objects.size() - 1);
}

// The context of a handle, or null for one out of range or released. The drawing calls rely on
// this null to refuse a bad HDC. The pointer may dangle once dc_create has grown the table.
Context *context(HDC h)
{
    if (h < dc_base || h - dc_base >= (int)contexts.size())
        return nullptr;
    Context *c = &contexts[h - dc_base];
    return c->used ? c : nullptr;
}

// A COLORREF holds red in its low byte, a surface pixel holds blue there, so the outer bytes
// change places: RGB(255, 128, 0) is 0x0080FF as a COLORREF and becomes the pixel 0xFF8000.
uint32_t pixel_of(COLORREF c)
{
    return ((uint32_t)GetRValue(c) << 16) | ((uint32_t)GetGValue(c) << 8) | GetBValue(c);
}

// Widens the context's drawn box to take in r, given in surface pixels. Empty rectangles are
// dropped, as their edges would stretch the box for nothing. An empty box is replaced rather than
// joined, or its zeros would pull the result to the surface's corner.
void note_drawn(Context *dc, const display::Rect &r)
{
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    display::Rect &d = dc->drawn;
    if (d.left >= d.right || d.top >= d.bottom) {
        d = r;
        return;
    }
    d.left = std::min(d.left, r.left);
    d.top = std::min(d.top, r.top);
    d.right = std::max(d.right, r.right);
    d.bottom = std::max(d.bottom, r.bottom);
}

// Fills a rectangle given in logical coordinates, clipped.
void fill(Context *dc, int left, int top, int right, int bottom, uint32_t colour)
{
    display::Surface *s = dc->surface;
    if (!s || !s->pixels)
        return;
    // The origin is added once, before the loop, because the clip rectangles are already in
    // surface pixels.
    left += dc->ox;
    right += dc->ox;
    top += dc->oy;
    bottom += dc->oy;
    for (const display::Rect &c : dc->clip.rects) {
        // Right and bottom are exclusive. Cutting to the surface as well as to the clip keeps the
        // writes inside the pixel buffer even when a clip rectangle reaches past the window. A
        // left of -5 with a clip from 0 starts at 0.
        int l = std::max({left, c.left, 0}), r = std::min({right, c.right, s->width});
        int t = std::max({top, c.top, 0}), b = std::min({bottom, c.bottom, s->height});
        if (l >= r || t >= b)
            continue;
        for (int y = t; y < b; y++)
            std::fill(s->pixels + (size_t)y * s->width + l, s->pixels + (size_t)y * s->width + r, colour);
        note_drawn(dc, {l, t, r, b});
    }
}

// Flips the 24 colour bits of the pixels in a logical rectangle, cut to clip and surface as in
// fill. No test for an empty cut is needed: the loops then do not run and note_drawn ignores the
// rectangle.
void invert(Context *dc, int left, int top, int right, int bottom)
{
    display::Surface *s = dc->surface;
    if (!s || !s->pixels)
        return;
    left += dc->ox;
    right += dc->ox;
    top += dc->oy;
    bottom += dc->oy;
    for (const display::Rect &c : dc->clip.rects) {
        int l = std::max({left, c.left, 0}), r = std::min({right, c.right, s->width});
        int t = std::max({top, c.top, 0}), b = std::min({bottom, c.bottom, s->height});
        for (int y = t; y < b; y++)
            for (int x = l; x < r; x++)
                s->pixels[(size_t)y * s->width + x] ^= 0xFFFFFF;
        note_drawn(dc, {l, t, r, b});
    }
}

// Tests one surface pixel, not a logical point. The bounds are checked before the clip, so a true
// answer also means the pixel's index lies within the surface. The context must have a surface,
// since it is read without a test.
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

// The selected font, or the system font when the handle no longer names an object, for instance
// after the selected font was deleted.
Font *font_of(Context *dc)
{
    Object *o = object(dc->font);
    return Font::get(o ? o->font : FontKind::system);
}

// Draws one line of text at logical (x, y), the top of its cell; answers
// the width. `underline_at` is the index of a character to underline, or -1.
int draw_line(Context *dc, int x, int y, const char *text, int count, int underline_at)
{
    Font *f = font_of(dc);
    const TEXTMETRIC &tm = f->metrics();
    int width = f->text_width(text, count);
    // The background goes first, or it would cover the letters. It spans the full cell height and
    // the measured width, and fill adds the origin itself, so it gets logical coordinates.
    if (dc->mode == OPAQUE)
        fill(dc, x, y, x + width, y + tm.tmHeight, pixel_of(dc->back));
    uint32_t ink = pixel_of(dc->text);
    // From here on positions are surface pixels. The baseline lies tmAscent below the top of the
    // cell: with y 20, origin 5 and an ascent of 13 it is row 38, and a glyph whose top is 10
    // starts at row 28.
    int pen_x = x + dc->ox, base = y + dc->oy + tm.tmAscent;
    display::Surface *s = dc->surface;
    // Measuring needs no pixels, so the width is still answered for a context without a surface.
    if (!s || !s->pixels)
        return width;
    for (int i = 0; i < count; i++) {
        const Glyph &g = f->glyph((unsigned char)text[i]);
        for (int gy = 0; gy < g.height; gy++) {
            int sy = base - g.top + gy;
            for (int gx = 0; gx < g.width; gx++) {
                int sx = pen_x + g.left + gx;
                if (g.mask[(size_t)gy * g.width + gx] && inside_clip(dc, sx, sy))
                    s->pixels[(size_t)sy * s->width + sx] = ink;
            }
        }
        // The mnemonic's underline runs one row below the baseline for the whole advance of the
        // character, so underlines have the width of the cell and not of the ink.
        if (i == underline_at) {
            for (int ux = 0; ux < g.advance; ux++)
                if (inside_clip(dc, pen_x + ux, base + 1))
                    s->pixels[(size_t)(base + 1) * s->width + pen_x + ux] = ink;
        }
        pen_x += g.advance;
    }
    // The cell of the line is noted as one rectangle instead of pixel by pixel.
    note_drawn(dc, {x + dc->ox, y + dc->oy, x + dc->ox + width, y + dc->oy + tm.tmHeight});
    return width;
}

} // namespace

// Takes the first released slot before growing the table, so handles are reused. The clip is
// copied, whereas the surface is kept as a pointer and must outlive its use here or be replaced
// through dc_retarget.
HDC dc_create(display::Surface *surface, int origin_x, int origin_y, const Clip &clip)
{
    init_stock();
    size_t i = 0;
    while (i < contexts.size() && contexts[i].used)
        i++;
    if (i == contexts.size()) {
        if (contexts.size() >= 0x1000)
            return 0;
        contexts.emplace_back();
    }
    Context &c = contexts[i];
    // A reused slot still needs a full reset, so that position, mode and drawn box start afresh.
    // The fields set below are those whose starting value differs from Context's defaults or comes
    // from the caller.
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

// Changes only where the context draws. Selected objects, colours, background mode, current
// position and the drawn box stay as they were. An unknown handle is ignored.
void dc_retarget(HDC hdc, display::Surface *surface, int origin_x, int origin_y, const Clip &clip)
{
    if (Context *c = context(hdc)) {
        c->surface = surface;
        c->ox = origin_x;
        c->oy = origin_y;
        c->clip = clip;
    }
}

// Reading also clears, so each call reports only what was drawn since the one before. An unknown
// handle gives an empty rectangle.
display::Rect dc_take_drawn(HDC hdc)
{
    Context *c = context(hdc);
    if (!c)
        return {0, 0, 0, 0};
    display::Rect r = c->drawn;
    c->drawn = {0, 0, 0, 0};
    return r;
}

// Marks the slot unused and drops its clip and surface pointer. The handle is refused from then
// on, until dc_create gives the same slot out again.
void dc_release(HDC hdc)
{
    if (Context *c = context(hdc))
        *c = Context();
}

// A number that names no stock font gets the metrics of the system font, so the caller has
// something to lay out with.
void font_metrics(int stock_font, TEXTMETRIC *metrics)
{
    init_stock();
    Object *o = object((HGDIOBJ)(object_base + stock_font));
    *metrics = Font::get(o && o->kind == Kind::font ? o->font : FontKind::system)->metrics();
}

void gdi_reset()
{
    // The table must be emptied before init_stock, which does nothing while it has entries.
    objects.clear();
    contexts.clear();
    init_stock();
}

} // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int which)
{
    init_stock();
    if (which < 0 || which >= stock_count || objects[which].kind == Kind::none)
        return 0;
    return (HGDIOBJ)(object_base + which);
}

// The kind of the object decides which selection it replaces, so one call serves pens, brushes and
// fonts. The handle it replaced is returned for the caller to select again later; 0 means that the
// context or object was not valid and nothing changed.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    Context *dc = context(hdc);
    Object *o = object(h);
    if (!dc || !o)
        return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
    case Kind::brush:
        old = dc->brush;
        dc->brush = h;
        break;
    case Kind::pen:
        old = dc->pen;
        dc->pen = h;
        break;
    case Kind::font:
        old = dc->font;
        dc->font = h;
        break;
    case Kind::none:
        break;
    }
    return old;
}

// Frees the slot for new_object. Stock objects are kept but still answer TRUE. Contexts are not
// searched for the handle: one that has it selected finds no object there and draws without that
// pen or brush.
BOOL DeleteObject(HGDIOBJ h)
{
    Object *o = object(h);
    if (!o)
        return FALSE;
    if (!o->stock)
        *o = Object();
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    return new_object(Object{Kind::brush, colour, 0, FontKind::system, false});
}

// The width is ignored and any style but PS_NULL becomes solid, since LineTo and Rectangle draw
// lines one pixel wide.
HPEN CreatePen(int style, int, COLORREF colour)
{
    return new_object(Object{Kind::pen, colour, style == PS_NULL ? PS_NULL : PS_SOLID, FontKind::system, false});
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *metrics)
{
    Context *dc = context(hdc);
    if (!dc || !metrics)
        return FALSE;
    *metrics = font_of(dc)->metrics();
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    Context *dc = context(hdc);
    if (!dc || !text || count < 0)
        return FALSE;
    draw_line(dc, x, y, text, count, -1);
    return TRUE;
}

// Width in the low word, height in the high word: 35 by 16 pixels gives 0x00100023. Without a
// valid context the system font is measured. Null or empty text has width 0 but keeps the height
// of a line.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count)
{
    Context *dc = context(hdc);
    Font *f = dc ? font_of(dc) : Font::get(FontKind::system);
    int w = text && count > 0 ? f->text_width(text, count) : 0;
    return (DWORD)MAKELONG(w, f->metrics().tmHeight);
}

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
    // With a pen the brush fills only what the border leaves. For (0, 0, 10, 8) that is columns 1
    // to 8 and rows 1 to 6, and the border takes columns 0 and 9 and rows 0 and 7.
    if (brush && !brush->style)
        fill(dc, left + 1, top + 1, right - 1, bottom - 1, pixel_of(brush->colour));
    // The edges are drawn as strips of their own, so an empty or reversed rectangle would
    // otherwise still leave marks.
    if (right - left < 1 || bottom - top < 1)
        return TRUE;
    uint32_t ink = pixel_of(pen->colour);
    fill(dc, left, top, right, top + 1, ink);
    fill(dc, left, bottom - 1, right, bottom, ink);
    fill(dc, left, top, left + 1, bottom, ink);
    fill(dc, right - 1, top, right, bottom, ink);
    return TRUE;
}

// Sets the logical position LineTo starts from and answers the old one packed as x in the low word
// and y in the high word.
DWORD MoveTo(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
    if (!dc)
        return 0;
    DWORD old = (DWORD)MAKELONG(dc->px, dc->py);
    dc->px = x;
    dc->py = y;
    return old;
}

// Draws from the current position with Bresenham's method and moves the position to the end point,
// even when there is no pen, so that a chain of calls stays joined.
BOOL LineTo(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
    if (!dc)
        return FALSE;
    Object *pen = object(dc->pen);
    if (pen && pen->style != PS_NULL) {
        uint32_t ink = pixel_of(pen->colour);
        int x0 = dc->px, y0 = dc->py;
        // dy is kept negative, so err balances the steps owed in both directions. From (0,0) to
        // (3,1) err starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1).
        int dx = std::abs(x - x0), dy = -std::abs(y - y0);
        int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1, err = dx + dy;
        // The end point itself is not drawn, as in GDI.
        while (x0 != x || y0 != y) {
            // Going through fill applies origin and clip to each pixel and adds it to the drawn
            // box.
            fill(dc, x0, y0, x0 + 1, y0 + 1, ink);
            // Both tests must use the value from before either step, hence the copy; when both
            // hold, the line moves diagonally.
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
    dc->px = x;
    dc->py = y;
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    Context *dc = context(hdc);
    if (!dc)
        return FALSE;
    // A negative extent is turned into a positive one reaching the other way, because fill takes
    // left before right: x 10 with width -4 covers columns 6 to 9.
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
    // Any other operation paints with the selected brush. A null or deleted brush paints nothing,
    // yet the call still answers TRUE.
    default: {
        Object *brush = object(dc->brush);
        if (brush && !brush->style)
            fill(dc, x, y, x + width, y + height, pixel_of(brush->colour));
    }
    }
    return TRUE;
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
    // Anything but TRANSPARENT is stored as OPAQUE, so draw_line need only compare with one value.
    dc->mode = mode == TRANSPARENT ? TRANSPARENT : OPAQUE;
    return old;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    Context *dc = context(hdc);
    if (!dc)
        return (COLORREF)-1;
    fill(dc, x, y, x + 1, y + 1, pixel_of(colour));
    return colour;
}

// Answers (COLORREF)-1 for a point outside the clip as well as for a bad context. The surface is
// tested first because inside_clip reads it.
COLORREF GetPixel(HDC hdc, int x, int y)
{
    Context *dc = context(hdc);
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
    icon_draw(icon, dc->surface, x + dc->ox, y + dc->oy, dc->clip);
    note_drawn(dc, {x + dc->ox, y + dc->oy, x + dc->ox + 32, y + dc->oy + 32});
    return TRUE;
}

// A null brush is a success that paints nothing, so it answers 1; a handle of another kind, such
// as a pen, answers 0.
int FillRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    Context *dc = context(hdc);
    Object *b = object(brush);
    if (!dc || !rect || !b || b->kind != Kind::brush)
        return 0;
    if (!b->style)
        fill(dc, rect->left, rect->top, rect->right, rect->bottom, pixel_of(b->colour));
    return 1;
}

// The frame is one pixel thick and lies inside the rectangle, drawn with the brush's colour.
// Unlike FillRect this answers 0 for a null brush.
int FrameRect(HDC hdc, const RECT *rect, HBRUSH brush)
{
    Context *dc = context(hdc);
    Object *b = object(brush);
    if (!dc || !rect || !b || b->kind != Kind::brush || b->style)
        return 0;
    uint32_t c = pixel_of(b->colour);
    const RECT &r = *rect;
    fill(dc, r.left, r.top, r.right, r.top + 1, c);
    fill(dc, r.left, r.bottom - 1, r.right, r.bottom, c);
    fill(dc, r.left, r.top, r.left + 1, r.bottom, c);
    fill(dc, r.right - 1, r.top, r.right, r.bottom, c);
    return 1;
}

DWORD GetSysColor(int index)
{
    // Indexed by the COLOR_ number, so the order is fixed: the entries stand for 0 to 20. An index
    // outside gives 0, which is the same value as black.
    static const COLORREF colours[] = {
        RGB(192, 192, 192), // COLOR_SCROLLBAR
        RGB(192, 192, 192), // COLOR_BACKGROUND
        RGB(0, 0, 128),     // COLOR_ACTIVECAPTION
        RGB(255, 255, 255), // COLOR_INACTIVECAPTION
        RGB(255, 255, 255), // COLOR_MENU
        RGB(255, 255, 255), // COLOR_WINDOW
        RGB(0, 0, 0),       // COLOR_WINDOWFRAME
        RGB(0, 0, 0),       // COLOR_MENUTEXT
        RGB(0, 0, 0),       // COLOR_WINDOWTEXT
        RGB(255, 255, 255), // COLOR_CAPTIONTEXT
        RGB(192, 192, 192), // COLOR_ACTIVEBORDER
        RGB(192, 192, 192), // COLOR_INACTIVEBORDER
        RGB(255, 255, 255), // COLOR_APPWORKSPACE
        RGB(0, 0, 128),     // COLOR_HIGHLIGHT
        RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192), // COLOR_BTNFACE
        RGB(128, 128, 128), // COLOR_BTNSHADOW
        RGB(128, 128, 128), // COLOR_GRAYTEXT
        RGB(0, 0, 0),       // COLOR_BTNTEXT
        RGB(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    };
    if (index < 0 || index >= (int)(sizeof colours / sizeof colours[0]))
        return 0;
    return colours[index];
}

namespace {

// One line of DrawText: its text without '&' prefixes, and the index of the
// mnemonic letter.
struct Line {
    std::string text;
    int underline = -1;
};

// Drops each '&' that marks a letter and turns "&&" into one '&'. "Save && E&xit" becomes "Save &
// Exit" with underline 8, the index of the x in the stripped text. With several marks the last one
// counts, and an '&' at the very end stays as text.
Line strip_prefix(const char *text, int count, bool prefix)
{
    Line line;
    for (int i = 0; i < count; i++) {
        if (prefix && text[i] == '&' && i + 1 < count) {
            i++;
            if (text[i] != '&')
                line.underline = (int)line.text.size();
        }
        line.text += text[i];
    }
    return line;
}

// Breaks the text into lines: at '\n' (a '\r' before it dropped), and with
// DT_WORDBREAK between words where a line would pass `width`.
std::vector<Line> layout(Font *f, const char *text, int count, int width, UINT format)
{
    std::vector<Line> lines;
    bool prefix = !(format & DT_NOPREFIX);
    if (format & DT_SINGLELINE) {
        lines.push_back(strip_prefix(text, count, prefix));
        return lines;
    }
    int start = 0;
    // The loop runs one step past the text so that the end closes the last line like a '\n' would.
    // Empty text therefore gives one empty line, and text ending in '\n' gives an empty line after
    // it.
    for (int i = 0; i <= count; i++) {
        if (i < count && text[i] != '\n')
            continue;
        int end = i;
        if (end > start && text[end - 1] == '\r')
            end--;
        // Prefixes go before the wrapping, so that a '&' takes no width and break positions agree
        // with the underline index.
        Line whole = strip_prefix(text + start, end - start, prefix);
        start = i + 1;
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(whole);
            continue;
        }
        const std::string &s = whole.text;
        size_t pos = 0;
        // Runs at least once, so that an empty line still takes its place in the height.
        do {
            size_t fit = s.size() - pos, last_space = std::string::npos;
            int w = 0;
            for (size_t k = pos; k < s.size(); k++) {
                w += f->glyph((unsigned char)s[k]).advance;
                // Noted before the width test, so a space that itself overflows is the break and
                // the word before it stays on this line.
                if (s[k] == ' ')
                    last_space = k;
                // With advances of 8 and a width of 40, "one two" passes the limit at the w (48)
                // and breaks at the space, giving "one" and "two". A word with no space to break
                // at is cut at the character that overflows. Requiring k > pos leaves at least one
                // character per line, so the loop ends even when the width is 0.
                if (w > width && k > pos) {
                    fit = (last_space != std::string::npos && last_space > pos ? last_space : k) - pos;
                    break;
                }
            }
            Line part;
            part.text = s.substr(pos, fit);
            // The index is made relative to the part that holds the letter; the other parts keep
            // -1.
            if (whole.underline >= (int)pos && whole.underline < (int)(pos + fit))
                part.underline = whole.underline - (int)pos;
            lines.push_back(part);
            pos += fit;
            // The spaces at the break belong to neither line, so the next one begins with a word.
            while (pos < s.size() && s[pos] == ' ')
                pos++;
        } while (pos < s.size());
    }
    return lines;
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT *rect, UINT format)
{
    Context *dc = context(hdc);
    if (!dc || !text || !rect)
        return 0;
    if (count < 0)
        count = (int)std::strlen(text);
    Font *f = font_of(dc);
    int lh = f->metrics().tmHeight;
    std::vector<Line> lines = layout(f, text, count, rect->right - rect->left, format);
    int height = (int)lines.size() * lh;
    // Only measures: right and bottom are set from the text, left and top stay, and nothing is
    // drawn. The wrapping has already used the rectangle's old width.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line &l : lines)
            widest = std::max(widest, f->text_width(l.text.data(), (int)l.text.size()));
        rect->right = (int16_t)(rect->left + widest);
        rect->bottom = (int16_t)(rect->top + height);
        return height;
    }
    // The clip is narrowed for the time of this call and must be put back before returning, or
    // later drawing on the context would stay confined to this rectangle.
    Clip saved = dc->clip;
    if (!(format & DT_NOCLIP)) {
        Clip narrowed;
        display::Rect r{rect->left + dc->ox, rect->top + dc->oy, rect->right + dc->ox, rect->bottom + dc->oy};
        for (const display::Rect &c : saved.rects) {
            display::Rect n{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                            std::min(c.bottom, r.bottom)};
            // If nothing overlaps, the list stays empty, which draws nothing but still lets the
            // height be answered.
            if (n.left < n.right && n.top < n.bottom)
                narrowed.rects.push_back(n);
        }
        dc->clip = narrowed;
    }
    int y = rect->top;
    // Vertical placement counts for DT_SINGLELINE only. A rectangle from 10 to 40 with lines of 16
    // starts the text at 10 + 14 / 2 = 17.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lh) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - lh;
    for (const Line &l : lines) {
        // Each line is placed on its own, from its own width. Text wider than the rectangle starts
        // left of it when centred, and the narrowed clip cuts it unless DT_NOCLIP is set.
        int w = f->text_width(l.text.data(), (int)l.text.size());
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        draw_line(dc, x, y, l.text.data(), (int)l.text.size(), l.underline);
        y += lh;
    }
    dc->clip = saved;
    return height;
}

// Coordinates are cut to 16 bits, so 40000 is stored as -25536. The helpers below that compute new
// edges store them through here and wrap the same way.
void SetRect(RECT *rect, int left, int top, int right, int bottom)
{
    rect->left = (int16_t)left;
    rect->top = (int16_t)top;
    rect->right = (int16_t)right;
    rect->bottom = (int16_t)bottom;
}

void SetRectEmpty(RECT *rect)
{
    SetRect(rect, 0, 0, 0, 0);
}

// A reversed rectangle counts as empty too, which is what lets IntersectRect recognise rectangles
// that do not meet.
BOOL IsRectEmpty(const RECT *rect)
{
    return rect->right <= rect->left || rect->bottom <= rect->top;
}

// Left and top belong to the rectangle, right and bottom do not, so a point on the border shared
// by two neighbours lies in just one of them.
BOOL PtInRect(const RECT *rect, POINT point)
{
    return point.x >= rect->left && point.x < rect->right && point.y >= rect->top && point.y < rect->bottom;
}

// Negative amounts shrink it. Shrinking past the middle leaves the edges reversed, which
// IsRectEmpty reports as empty.
void InflateRect(RECT *rect, int dx, int dy)
{
    SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}

void OffsetRect(RECT *rect, int dx, int dy)
{
    SetRect(rect, rect->left + dx, rect->top + dy, rect->right + dx, rect->bottom + dy);
}

BOOL IntersectRect(RECT *dest, const RECT *a, const RECT *b)
{
    // Worked out in a local, so dest may be a or b. Rectangles that only touch, as 0 to 10 and 10
    // to 20, give left 10 and right 10, which is empty, and dest is then set to zeros.
    RECT r;
    SetRect(&r, std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
            std::min(a->bottom, b->bottom));
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dest);
        return FALSE;
    }
    *dest = r;
    return TRUE;
}

// An empty rectangle is left out instead of joined, or its position would stretch the result.
// FALSE comes back only when both are empty.
BOOL UnionRect(RECT *dest, const RECT *a, const RECT *b)
{
    if (IsRectEmpty(a)) {
        *dest = *b;
    } else if (IsRectEmpty(b)) {
        *dest = *a;
    } else {
        SetRect(dest, std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom));
    }
    return !IsRectEmpty(dest);
}
