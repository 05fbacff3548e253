// Pictures of the screen as PNG files (libpng), for snapshots of windows.
#pragma once

#include <cstdint>

#include "platform/win/display/display.h"

namespace gdi {

// Writes the part `area` of the surface (clipped to it) as an 8-bit RGB
// PNG. 1 on success, 0 when the file cannot be written or the area is empty.
int png_write(const char *path, const display::Surface &surface, const display::Rect &area);

// Writes width x height pixels 0xAARRGGBB as an 8-bit RGBA PNG. 1 on
// success, 0 when the file cannot be written.
int png_write_argb(const char *path, int width, int height, const uint32_t *argb);

} // namespace gdi
