// The fonts of the renderer: DejaVu Sans as the system font and DejaVu Sans
// Mono as the fixed font, found through fontconfig and rasterised by
// FreeType, at the cell sizes of the Windows 3.1 VGA fonts (both 16 pixels
// high; 7 and 8 pixels average width): in grey levels where the display
// shows colours (smooth text), else in black and white, which is what the
// headless tests compare pixel by pixel. Both have the same advances, so
// text measures the same either way. Characters
// are Unicode: one the face lacks comes from the first of fontconfig's
// fallback fonts that has it, else it shows as a hollow box. Glyphs are
// made once per character and kept.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/win/win16.h"

namespace gdi {

struct Glyph {
    int width = 0, height = 0; // of the mask
    int left = 0, top = 0;     // mask origin relative to the pen position and the baseline (top up)
    int advance = 0;
    std::vector<uint8_t> mask; // width * height, the ink's cover: 0 none, 255 whole
};

enum class FontKind { system, fixed, large_bold };

class Font {
public:
    // The font of a kind at the layer's scale, smooth when the layer's text
    // is (at 1 and in black and white when unscaled, for pictures drawn at
    // their own size), made at first use.
    static Font *get(FontKind kind, bool unscaled = false);

    const TEXTMETRIC &metrics() const { return metrics_; }
    const Glyph &glyph(char32_t c);
    // The width of count bytes of UTF-8 text.
    int text_width(const char *text, int count);

    Font(const char *family, int pixel_size, int height, int ascent, int bold, bool smooth);
    ~Font();
    bool ok() const { return face_ != nullptr; }

private:
    void make_glyph(char32_t c, Glyph &g);

    void *face_ = nullptr;
    int pixel_size_ = 0;
    bool smooth_ = false;
    TEXTMETRIC metrics_{};
    std::unordered_map<char32_t, Glyph> glyphs_;
    // The advances of ASCII characters once made (-1 before): measuring a
    // list of a hundred thousand names looks each one up.
    int ascii_advance_[0x80];
};

} // namespace gdi
