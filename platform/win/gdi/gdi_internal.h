// What the window manager asks of GDI: device contexts on a top-level
// window's surface, clipped to where a window may draw; icons made from the
// programs' icon tables and the system's own; the fonts' metrics. The GDI
// calls of win16.h work on the contexts made here.
#pragma once

#include <functional>
#include <vector>

#include "platform/win/display/display.h"
#include "platform/win/win16.h"

namespace gdi {

// Where a context may draw: rectangles in surface pixels (they may overlap).
// An empty list draws nothing.
struct Clip {
    std::vector<display::Rect> rects;
};

// A context drawing on `surface`; logical (0,0) lies at (origin_x, origin_y)
// of the surface. Starts with SYSTEM_FONT, BLACK_PEN, WHITE_BRUSH, black
// text, white background, OPAQUE, current position (0,0). 0 when the table
// of contexts is full.
HDC dc_create(display::Surface *surface, int origin_x, int origin_y, const Clip &clip);
// The surface was reallocated or the window moved: the context follows.
void dc_retarget(HDC hdc, display::Surface *surface, int origin_x, int origin_y, const Clip &clip);
// The bounding box (surface pixels) of everything drawn since the context
// was made or since the last call, which clears it; empty when nothing.
display::Rect dc_take_drawn(HDC hdc);
void dc_release(HDC hdc);

// Icons: made once per table entry (the same HICON for the same ICONDEF).
HICON icon_from_def(const ICONDEF *def);
// The system's icons: IDI_APPLICATION, IDI_HAND, IDI_QUESTION,
// IDI_EXCLAMATION, IDI_ASTERISK (the integer of MAKEINTRESOURCE); 0 for
// another number.
HICON system_icon(int id);
// The sizes the programs' icons are rendered at for the desktop (its
// launchers and the window manager's task list), in pixels.
inline constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128, 256};
// An icon as size x size pixels 0xAARRGGBB (alpha 0 where the background
// shows), each pixel taken from the nearest one of the 32x32 picture so that
// edges stay sharp at every size. Empty for an unknown icon.
std::vector<uint32_t> icon_argb(HICON icon, int size);
// Draws an icon straight onto a surface (for the window manager's own
// pictures), clipped.
void icon_draw(HICON icon, display::Surface *surface, int x, int y, const Clip &clip);

// The scale of the layer's pixels: chosen from the display's dots per inch
// (96 is 1; rounded to a half step) unless `asked` names a factor from 1 to
// 4 ("1.5"). scaled() is a length of the 96-dpi layout at the chosen scale.
void choose_scale(double dpi, const char *asked);
// A scale chosen from the density is lowered in half steps, not below 1,
// until fits() (asked at the scale then in force) answers true; a scale the
// user named stays.
void fit_scale(const std::function<bool()> &fits);
int scale_halves();
int scaled(int pixels);
int scaled_at(int pixels, int halves);

// Whether text is drawn in grey levels (a display that shows colours) or in
// black and white (the headless display, whose pixels the tests compare).
void set_smooth_text(bool smooth);
bool smooth_text();

// Metrics of the stock fonts, without a context.
void font_metrics(int stock_font, TEXTMETRIC *metrics);

// Every GDI object, context and icon released: for a clean start in tests.
void gdi_reset();

} // namespace gdi
