// PNG output of surface pixels through libpng's simplified write interface.
#include "platform/win/gdi/png_writer.h"

#include <algorithm>
#include <png.h>
#include <vector>

namespace gdi {

int png_write(const char *path, const display::Surface &surface, const display::Rect &area)
{
    int l = std::max(area.left, 0), t = std::max(area.top, 0);
    int r = std::min(area.right, surface.width), b = std::min(area.bottom, surface.height);
    if (!surface.pixels || l >= r || t >= b)
        return 0;
    int w = r - l, h = b - t;
    std::vector<png_byte> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t p = surface.pixels[(size_t)(t + y) * surface.width + l + x];
            png_byte *o = &rgb[((size_t)y * w + x) * 3];
            o[0] = (png_byte)(p >> 16);
            o[1] = (png_byte)(p >> 8);
            o[2] = (png_byte)p;
        }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = (png_uint_32)w;
    image.height = (png_uint_32)h;
    image.format = PNG_FORMAT_RGB;
    int ok = png_image_write_to_file(&image, path, 0, rgb.data(), w * 3, nullptr);
    png_image_free(&image);
    return ok ? 1 : 0;
}

} // namespace gdi
