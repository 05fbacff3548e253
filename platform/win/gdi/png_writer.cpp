// PNG output of surface pixels through libpng's simplified write interface.
#include "platform/win/gdi/png_writer.h"

#include <algorithm>
#include <png.h>
#include <vector>

namespace gdi {

namespace {

// Turns 32-bit pixels into tightly packed bytes and has libpng write them to a file. The two
// public calls differ in the packing: png_write cuts an area out of a surface and drops the top
// byte, while png_write_argb takes a whole array and keeps the top byte as alpha. Both end here,
// where the row stride follows from the format's channel count, so the rows must have no padding.
int write_rows(const char *path, int width, int height, png_uint_32 format, const png_byte *rows)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)width;
    image.height = (png_uint_32)height;
    image.format = format;
    int ok = png_image_write_to_file(&image, path, 0, rows, (png_int_32)(width * PNG_IMAGE_PIXEL_CHANNELS(format)), nullptr);
    png_image_free(&image);
    return ok ? 1 : 0;
}

} // namespace

int png_write(const char *path, const display::Surface &surface, const display::Rect &area)
{
    // An area from -5 to 700 on a surface 640 wide becomes 0 to 640; one wholly outside ends with
    // l >= r and is refused below.
    int l = std::max(area.left, 0), t = std::max(area.top, 0);
    int r = std::min(area.right, surface.width), b = std::min(area.bottom, surface.height);
    if (!surface.pixels || l >= r || t >= b)
        return 0;
    int w = r - l, h = b - t;
    // The cast comes first so that the product is computed in size_t and not in int.
    std::vector<png_byte> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = surface.pixels[(size_t)(t + y) * surface.width + l + x];
            png_byte *o = &rgb[((size_t)y * w + x) * 3];
            o[0] = (png_byte)(p >> 16);
            o[1] = (png_byte)(p >> 8);
            o[2] = (png_byte)p;
        }
    return write_rows(path, w, h, PNG_FORMAT_RGB, rgb.data());
}

int png_write_argb(const char *path, int width, int height, const uint32_t *argb)
{
    if (!argb || width < 1 || height < 1)
        return 0;
    std::vector<png_byte> rgba((size_t)width * height * 4);
    for (size_t i = 0; i < (size_t)width * height; i++) {
        rgba[i * 4] = (png_byte)(argb[i] >> 16);
        rgba[i * 4 + 1] = (png_byte)(argb[i] >> 8);
        rgba[i * 4 + 2] = (png_byte)argb[i];
        // Alpha moves from the top byte to the last: 0x80112233 is stored as 11 22 33 80.
        rgba[i * 4 + 3] = (png_byte)(argb[i] >> 24);
    }
    return write_rows(path, width, height, PNG_FORMAT_RGBA, rgba.data());
}

} // namespace gdi
