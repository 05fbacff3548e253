// Icons: 32x32 pictures made from the programs' icon tables (the 16 VGA
// colours, '.' for the background) and the system's own icons, drawn here
// in the manner of Windows 3.1 (information, question, exclamation, stop,
// application). DrawIcon puts one on a device context at the layer's scale,
// each pixel grown whole.
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/win/gdi/font.h"
#include "platform/win/gdi/gdi_internal.h"

namespace gdi {

namespace {

// Stored colours have a zero top byte, so this value differs from black, 0x000000. In icon_argb's
// result the top byte means the reverse: 0 there is background and 0xFF is ink.
constexpr uint32_t clear = 0xFF000000; // a pixel that lets the background through
constexpr HANDLE icon_base = 0x3000;

// Pixels row by row, each 0x00RRGGBB or clear. The array has no initial value, so whoever makes an
// icon must write all 1024.
struct Icon {
    uint32_t pixels[32 * 32];
};

// A handle is icon_base plus the index here, so entries must keep their places; icons are only
// added at the end.
std::vector<Icon> icons;
// Keyed by the address of the table entry, not by its contents: a definition changed after its
// first use keeps its first picture.
std::map<const ICONDEF *, HICON> made;
std::map<int, HICON> system_made;

// The position is the hex digit used in an icon's rows: 'C' is entry 12, 0x0000FF.
const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
                          0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

HICON add(const Icon &icon)
{
    icons.push_back(icon);
    return (HICON)(icon_base + icons.size() - 1);
}

// Writes all the pixels, so it also serves as the icon's initialisation. The centre 15.5 is the
// middle of columns 0 to 31. In column 15, row 0 is 15.51 away and clear, rows 1 and 2 are rim,
// and row 3 at 12.51 is inside.
void disc(Icon &icon, uint32_t inside, uint32_t rim)
{
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            double d = std::hypot(x - 15.5, y - 15.5);
            icon.pixels[y * 32 + x] = d <= 13.5 ? inside : d <= 15.0 ? rim : clear;
        }
}

void letter(Icon &icon, char c, uint32_t ink)
{
    // The unscaled font is needed because the picture has 32 pixels a side whatever the layer's
    // scale; icon_draw enlarges it later.
    Font *f = Font::get(FontKind::large_bold, true);
    const Glyph &g = f->glyph((unsigned char)c);
    // Centres the ink's box, not the advance: a mask 10 wide starts at column 11. One larger than
    // the icon gives a negative start, which the bounds test below cuts off.
    int x0 = (32 - g.width) / 2, y0 = (32 - g.height) / 2;
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            if (g.mask[(size_t)y * g.width + x] && x0 + x >= 0 && x0 + x < 32 && y0 + y >= 0 && y0 + y < 32)
                icon.pixels[(y0 + y) * 32 + x0 + x] = ink;
}

Icon make_system(int id)
{
    Icon icon;
    switch (id) {
    case 32513: // IDI_HAND
        disc(icon, 0xFF0000, 0x800000);
        // Two diagonals, each three pixels wide, laid over the disc. They cover columns 8 to 23,
        // so no index leaves its row.
        for (int i = 9; i < 23; i++)
            for (int t = -1; t <= 1; t++) {
                icon.pixels[i * 32 + i + t] = 0xFFFFFF;
                icon.pixels[i * 32 + 31 - i + t] = 0xFFFFFF;
            }
        break;
    case 32514: // IDI_QUESTION
        disc(icon, 0xFFFFFF, 0x000000);
        letter(icon, '?', 0x0000FF);
        break;
    case 32515: // IDI_EXCLAMATION
        disc(icon, 0xFFFF00, 0x000000);
        letter(icon, '!', 0x000000);
        break;
    case 32516: // IDI_ASTERISK
        disc(icon, 0xFFFFFF, 0x000000);
        letter(icon, 'i', 0x0000FF);
        break;
    default: // IDI_APPLICATION: a window with a blue caption
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                bool edge = x == 2 || x == 29 || y == 4 || y == 27;
                bool inside = x > 2 && x < 29 && y > 4 && y < 27;
                icon.pixels[y * 32 + x] = edge ? 0x000000 : !inside ? clear : y < 10 ? 0x000080 : 0xFFFFFF;
            }
        break;
    }
    return icon;
}

} // namespace

HICON icon_from_def(const ICONDEF *def)
{
    if (!def)
        return 0;
    auto it = made.find(def);
    if (it != made.end())
        return it->second;
    Icon icon;
    for (int y = 0; y < 32; y++) {
        const char *row = def->rows[y];
        size_t n = row ? std::strlen(row) : 0;
        for (int x = 0; x < 32; x++) {
            // Short or null rows are filled up with background, and text past 32 characters is not
            // read.
            char c = x < (int)n ? row[x] : '.';
            // Hex digits of either case select a colour; any other character, not just '.', gives
            // -1 and so the background.
            int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            icon.pixels[y * 32 + x] = v < 0 ? clear : vga[v];
        }
    }
    HICON h = add(icon);
    made[def] = h;
    return h;
}

HICON system_icon(int id)
{
    // The range must be tested here, as make_system draws the application icon for any number it
    // does not know.
    if (id < 32512 || id > 32516)
        return 0;
    auto it = system_made.find(id);
    if (it != system_made.end())
        return it->second;
    HICON h = add(make_system(id));
    system_made[id] = h;
    return h;
}

std::vector<uint32_t> icon_argb(HICON icon, int size)
{
    std::vector<uint32_t> argb;
    if (icon < icon_base || icon - icon_base >= (int)icons.size() || size < 1)
        return argb;
    const Icon &ic = icons[icon - icon_base];
    argb.resize((size_t)size * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Integer division picks the source pixel: at size 48 columns 0 to 3 read 0, 0, 1 and
            // 2, at size 64 each pixel is doubled, and at 16 every second one is skipped.
            uint32_t p = ic.pixels[(y * 32 / size) * 32 + x * 32 / size];
            argb[(size_t)y * size + x] = p == clear ? 0 : 0xFF000000 | p;
        }
    return argb;
}

// Takes surface coordinates, with any origin already added. An unknown icon gives an empty picture
// and draws nothing.
void icon_draw(HICON icon, display::Surface *surface, int x, int y, const Clip &clip)
{
    if (!surface || !surface->pixels)
        return;
    int size = scaled(32);
    std::vector<uint32_t> argb = icon_argb(icon, size);
    if (argb.empty())
        return;
    for (const display::Rect &c : clip.rects)
        for (int iy = 0; iy < size; iy++) {
            int sy = y + iy;
            if (sy < c.top || sy >= c.bottom || sy < 0 || sy >= surface->height)
                continue;
            for (int ix = 0; ix < size; ix++) {
                int sx = x + ix;
                uint32_t p = argb[(size_t)iy * size + ix];
                // Background pixels are skipped so that the surface shows through. The alpha byte
                // is taken off again because surface pixels carry only 24 bits of colour.
                if ((p >> 24) && sx >= c.left && sx < c.right && sx >= 0 && sx < surface->width)
                    surface->pixels[(size_t)sy * surface->width + sx] = p & 0xFFFFFF;
            }
        }
}

} // namespace gdi
