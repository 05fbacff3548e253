// The scale of everything the layer draws on a dense screen (fonts, the
// metrics of frames, captions, bars and icons, and what is laid out from
// them), and whether its text is smooth, as the display chose. The scale is
// kept in halves (2 is 1, 3 is 1.5, 4 is 2) so that a one-pixel line stays
// whole; chosen from the display's dots per inch unless the user names one,
// and then lowered, when asked, until the program's window fits the
// screen's work area.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/win/gdi/gdi_internal.h"

namespace gdi {

namespace {

int halves = 2;
bool asked_for = false; // the user named the scale: it stays as named
bool smooth_glyphs = false;

// Halves for a factor, rounded to the nearest; 0 for one out of range.
int halves_of(double factor)
{
    if (!(factor >= 1.0 && factor <= 4.0))
        return 0;
    return (int)std::lround(factor * 2);
}

} // namespace

void choose_scale(double dpi, const char *asked)
{
    int chosen = asked && *asked ? halves_of(std::strtod(asked, nullptr)) : 0;
    asked_for = chosen != 0;
    if (!chosen)
        chosen = dpi > 96.0 ? halves_of(std::min(dpi / 96.0, 4.0)) : 2;
    halves = chosen;
}

void fit_scale(const std::function<bool()> &fits)
{
    while (!asked_for && halves > 2 && !fits())
        halves--;
}

void set_smooth_text(bool smooth)
{
    smooth_glyphs = smooth;
}

bool smooth_text()
{
    return smooth_glyphs;
}

int scale_halves()
{
    return halves;
}

int scaled(int pixels)
{
    return scaled_at(pixels, halves);
}

int scaled_at(int pixels, int at_halves)
{
    if (pixels <= 0)
        return pixels;
    return std::max(1, (pixels * at_halves + 1) / 2);
}

} // namespace gdi
