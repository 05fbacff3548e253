// Inside GDI, shared by its files: the table of pens, brushes and fonts,
// the table of device contexts, and the rasteriser's primitives that the
// drawing and text calls build on. Nothing outside platform/win/gdi includes
// this.
#pragma once

#include <vector>

#include "platform/win/gdi/font.h"
#include "platform/win/gdi/gdi_internal.h"

namespace gdi {

enum class Kind { none, brush, pen, font };

struct Object {
    Kind kind = Kind::none;
    COLORREF colour = 0;
    int style = 0; // pen: PS_; brush: 1 when null
    FontKind font = FontKind::system;
    bool stock = false;
};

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

constexpr HANDLE object_base = 0x1000;
constexpr HANDLE dc_base = 0x2000;
constexpr int stock_count = 17;

void init_stock();
// Only the stock objects left.
void objects_reset();
Object *object(HGDIOBJ h);
HGDIOBJ new_object(const Object &o);
Context *context(HDC h);
Font *font_of(Context *dc);

// ---- raster.cpp ----
uint32_t pixel_of(COLORREF c);
// Widens the context's drawn box by a rectangle in surface pixels.
void note_drawn(Context *dc, const display::Rect &r);
// Fills a rectangle given in logical coordinates, clipped.
void fill(Context *dc, int left, int top, int right, int bottom, uint32_t colour);
void invert(Context *dc, int left, int top, int right, int bottom);
bool inside_clip(const Context *dc, int x, int y);

// ---- text.cpp ----
// Draws one line of text at logical (x, y), the top of its cell; answers
// the width. `underline_at` is the index of a character to underline, or -1.
int draw_line(Context *dc, int x, int y, const char *text, int count, int underline_at);

} // namespace gdi
