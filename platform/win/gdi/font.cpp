// FreeType and fontconfig behind the renderer's fonts. Metrics are set to
// the Windows 3.1 VGA cells rather than taken from the face, so layouts in
// character units come out as they did; glyphs are hinted monochrome.
#include "platform/win/gdi/font.h"
#include "platform/win/gdi/gdi_internal.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>

namespace gdi {

namespace {

FT_Library library()
{
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return (FT_Library) nullptr;
        return l;
    }();
    return lib;
}

// The file of a family through fontconfig, with a configuration of its own
// that is released again, so nothing of fontconfig stays allocated.
std::string font_file(const char *family, int bold)
{
    std::string file;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (!config)
        return file;
    FcPattern *pattern = FcPatternBuild(nullptr, FC_FAMILY, FcTypeString, family, FC_WEIGHT, FcTypeInteger,
                                        bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR, (char *)nullptr);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    if (match) {
        FcChar8 *path = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = (const char *)path;
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

} // namespace

Font::Font(const char *family, int pixel_size, int height, int ascent, int bold)
{
    FT_Library lib = library();
    std::string file = font_file(family, bold);
    FT_Face face = nullptr;
    if (lib && !file.empty() && FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, pixel_size);
        face_ = face;
    }
    TEXTMETRIC &tm = metrics_;
    tm.tmHeight = (int16_t)height;
    tm.tmAscent = (int16_t)ascent;
    tm.tmDescent = (int16_t)(height - ascent);
    tm.tmInternalLeading = (int16_t)(height / 8);
    tm.tmExternalLeading = 0;
    tm.tmWeight = bold ? 700 : 400;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x80;
    tm.tmBreakChar = 0x20;
    tm.tmCharSet = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    int widest = 0;
    for (int c = 0x20; c < 0x7F; c++) {
        int a = glyph((unsigned char)c).advance;
        if (a > widest)
            widest = a;
    }
    tm.tmAveCharWidth = (int16_t)glyph('x').advance;
    tm.tmMaxCharWidth = (int16_t)widest;
    tm.tmPitchAndFamily = 0;
}

Font::~Font()
{
    if (face_)
        FT_Done_Face((FT_Face)face_);
}

Font *Font::get(FontKind kind, bool unscaled)
{
    // One font of each kind per scale: a scale chosen again (a test's new
    // display) makes new ones, and the old stay valid for whoever holds them.
    static std::map<int, std::unique_ptr<Font>> fonts[3];
    int i = (int)kind;
    int halves = unscaled ? 2 : scale_halves();
    auto at = [halves](int pixels) { return scaled_at(pixels, halves); };
    std::unique_ptr<Font> &font = fonts[i][halves];
    if (!font) {
        switch (kind) {
        case FontKind::system:
            font = std::make_unique<Font>("DejaVu Sans", at(13), at(16), at(13), 0);
            break;
        case FontKind::fixed:
            font = std::make_unique<Font>("DejaVu Sans Mono", at(13), at(16), at(13), 0);
            break;
        case FontKind::large_bold:
            font = std::make_unique<Font>("DejaVu Sans", at(24), at(28), at(23), 1);
            break;
        }
    }
    return font.get();
}

const Glyph &Font::glyph(unsigned char c)
{
    Glyph &g = glyphs_[c];
    if (made_[c])
        return g;
    made_[c] = true;
    int cell = metrics_.tmHeight ? metrics_.tmHeight / 2 : 8;
    FT_Face face = (FT_Face)face_;
    if (!face || FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        g.advance = cell;
        return g;
    }
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap &bm = slot->bitmap;
    g.advance = (int)(slot->advance.x >> 6);
    g.width = (int)bm.width;
    g.height = (int)bm.rows;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.mask.assign((size_t)g.width * g.height, 0);
    for (int y = 0; y < g.height; y++) {
        const unsigned char *row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < g.width; x++)
            g.mask[(size_t)y * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return g;
}

int Font::text_width(const char *text, int count)
{
    int w = 0;
    for (int i = 0; i < count; i++)
        w += glyph((unsigned char)text[i]).advance;
    return w;
}

} // namespace gdi
