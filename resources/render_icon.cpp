// Build-time tool: writes an icon of a program's resource table as a PNG
// file, for the desktop entry that installs with the program. Linked with
// one program's resources; "render_icon NAME FILE.png [SCALE]".
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <strings.h>
#include <vector>

#include "platform/win/resources.h"
#include "platform/win/win16.h"

namespace {

// The 16 colours of the VGA palette, by the icon's digits.
const unsigned char palette[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

int colour_index(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const ICONDEF *find_icon(const char *name)
{
    for (int i = 0; i < module_resources.icon_count; i++)
        if (strcasecmp(module_resources.icons[i].name, name) == 0)
            return &module_resources.icons[i];
    return nullptr;
}

int write_png(const ICONDEF *icon, const char *path, int scale)
{
    FILE *file = std::fopen(path, "wb");
    if (!file)
        return 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return 0;
    }
    int size = 32 * scale;
    png_init_io(png, file);
    png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row((size_t)size * 4);
    for (int y = 0; y < size; y++) {
        const char *pixels = icon->rows[y / scale];
        for (int x = 0; x < size; x++) {
            int c = colour_index(pixels[x / scale]);
            unsigned char *out = &row[(size_t)x * 4];
            out[0] = c < 0 ? 0 : palette[c][0];
            out[1] = c < 0 ? 0 : palette[c][1];
            out[2] = c < 0 ? 0 : palette[c][2];
            out[3] = c < 0 ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: render_icon NAME FILE.png [SCALE]\n");
        return 2;
    }
    const ICONDEF *icon = find_icon(argv[1]);
    if (!icon) {
        std::fprintf(stderr, "render_icon: no icon %s\n", argv[1]);
        return 1;
    }
    int scale = argc == 4 ? std::atoi(argv[3]) : 1;
    if (scale < 1 || scale > 16) {
        std::fprintf(stderr, "render_icon: scale must be 1 to 16\n");
        return 2;
    }
    if (!write_png(icon, argv[2], scale)) {
        std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
