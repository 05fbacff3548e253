// FreeType and fontconfig behind the renderer's fonts. Metrics are set to
// the Windows 3.1 VGA cells rather than taken from the face, so layouts in
// character units come out as they did. A glyph's advance is always the one
// hinted for black and white, and a smooth glyph's grey levels are drawn
// with the light hinting that keeps its shape, so a smooth text is exactly
// as wide as a black-and-white one. The fallback faces are opened at first
// need, each once per size.
#include "platform/win/gdi/font.h"
#include "platform/win/gdi/gdi_internal.h"

#include <algorithm>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/win/kernel/utf8.h"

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

// fontconfig's configuration, loaded at the first look-up (reading it is
// most of the cost of one) and released when the program ends, so nothing of
// fontconfig stays allocated.
FcConfig *font_config()
{
    static FcConfig *config = [] {
        FcConfig *loaded = FcInitLoadConfigAndFonts();
        if (loaded)
            std::atexit([] { FcConfigDestroy(font_config()); });
        return loaded;
    }();
    return config;
}

// The file of a family through fontconfig.
std::string font_file(const char *family, int bold)
{
    std::string file;
    FcConfig *config = font_config();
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
    return file;
}

// fontconfig's fallback order for sans-serif text, as font files, read once.
const std::vector<std::string> &fallback_files()
{
    static const std::vector<std::string> files = [] {
        std::vector<std::string> list;
        FcConfig *config = font_config();
        if (!config)
            return list;
        FcPattern *pattern = FcNameParse((const FcChar8 *)"sans-serif");
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcFontSet *set = FcFontSort(config, pattern, FcTrue, nullptr, &result);
        for (int i = 0; set && i < set->nfont; i++) {
            FcChar8 *path = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) == FcResultMatch)
                list.emplace_back((const char *)path);
        }
        if (set)
            FcFontSetDestroy(set);
        FcPatternDestroy(pattern);
        return list;
    }();
    return files;
}

// The faces opened for fallback, by file and pixel size; a file that does
// not open is kept as null so it is not tried again.
struct FallbackFaces {
    std::map<std::pair<std::string, int>, FT_Face> faces;
    ~FallbackFaces()
    {
        for (auto &[key, face] : faces)
            if (face)
                FT_Done_Face(face);
    }
};

// The first fallback face at pixel_size that has the character, or null.
FT_Face fallback_face(char32_t c, int pixel_size)
{
    static FallbackFaces opened;
    FT_Library lib = library();
    if (!lib)
        return nullptr;
    for (const std::string &file : fallback_files()) {
        auto [it, added] = opened.faces.try_emplace({file, pixel_size}, nullptr);
        if (added && FT_New_Face(lib, file.c_str(), 0, &it->second) == 0)
            FT_Set_Pixel_Sizes(it->second, 0, (FT_UInt)pixel_size);
        else if (added)
            it->second = nullptr;
        if (it->second && FT_Get_Char_Index(it->second, c) != 0)
            return it->second;
    }
    return nullptr;
}

// A character no font has: a hollow box of the cell's width, so the user
// sees that something stands there.
void replacement_box(Glyph &g, int cell, int ascent)
{
    g.advance = cell;
    g.width = cell - 2;
    g.height = ascent - 2;
    g.left = 1;
    g.top = ascent - 2;
    g.mask.assign((size_t)g.width * g.height, 0);
    for (int y = 0; y < g.height; y++)
        for (int x = 0; x < g.width; x++)
            if (y == 0 || y == g.height - 1 || x == 0 || x == g.width - 1)
                g.mask[(size_t)y * g.width + x] = 255;
}

} // namespace

Font::Font(const char *family, int pixel_size, int height, int ascent, int bold, bool smooth)
{
    smooth_ = smooth;
    std::fill(std::begin(ascii_advance_), std::end(ascii_advance_), -1);
    FT_Library lib = library();
    std::string file = font_file(family, bold);
    FT_Face face = nullptr;
    if (lib && !file.empty() && FT_New_Face(lib, file.c_str(), 0, &face) == 0) {
        FT_Set_Pixel_Sizes(face, 0, pixel_size);
        face_ = face;
    }
    pixel_size_ = pixel_size;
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
        int a = glyph((char32_t)c).advance;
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
    static std::map<std::pair<int, bool>, std::unique_ptr<Font>> fonts[3];
    int i = (int)kind;
    int halves = unscaled ? 2 : scale_halves();
    bool smooth = !unscaled && smooth_text();
    auto at = [halves](int pixels) { return scaled_at(pixels, halves); };
    std::unique_ptr<Font> &font = fonts[i][{halves, smooth}];
    if (!font) {
        switch (kind) {
        case FontKind::system:
            font = std::make_unique<Font>("DejaVu Sans", at(13), at(16), at(13), 0, smooth);
            break;
        case FontKind::fixed:
            font = std::make_unique<Font>("DejaVu Sans Mono", at(13), at(16), at(13), 0, smooth);
            break;
        case FontKind::large_bold:
            font = std::make_unique<Font>("DejaVu Sans", at(24), at(28), at(23), 1, smooth);
            break;
        }
    }
    return font.get();
}

const Glyph &Font::glyph(char32_t c)
{
    auto [it, added] = glyphs_.try_emplace(c);
    if (added)
        make_glyph(c, it->second);
    return it->second;
}

void Font::make_glyph(char32_t c, Glyph &g)
{
    int cell = metrics_.tmHeight ? metrics_.tmHeight / 2 : 8;
    FT_Face face = (FT_Face)face_;
    if (!face) {
        g.advance = cell;
        return;
    }
    if (FT_Get_Char_Index(face, c) == 0 && c >= 0x80)
        face = fallback_face(c, pixel_size_);
    if (!face || FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        replacement_box(g, cell, metrics_.tmAscent);
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    g.advance = (int)(slot->advance.x >> 6);
    // The grey levels come from a load of their own; the advance stays the
    // black-and-white one. A glyph that will not load so stays black and white.
    if (smooth_ && FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0)
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO);
    const FT_Bitmap &bm = slot->bitmap;
    g.width = (int)bm.width;
    g.height = (int)bm.rows;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.mask.assign((size_t)g.width * g.height, 0);
    bool grey = bm.pixel_mode == FT_PIXEL_MODE_GRAY;
    int levels = grey && bm.num_grays > 1 ? bm.num_grays - 1 : 1;
    for (int y = 0; y < g.height; y++) {
        const unsigned char *row = bm.buffer + y * bm.pitch;
        for (int x = 0; x < g.width; x++)
            g.mask[(size_t)y * g.width + x] =
                grey ? (uint8_t)(row[x] * 255 / levels) : (uint8_t)(((row[x >> 3] >> (7 - (x & 7))) & 1) * 255);
    }
}

int Font::text_width(const char *text, int count)
{
    int w = 0;
    for (int i = 0; i < count;) {
        unsigned char byte = (unsigned char)text[i];
        if (byte < 0x80) {
            if (ascii_advance_[byte] < 0)
                ascii_advance_[byte] = glyph(byte).advance;
            w += ascii_advance_[byte];
            i++;
            continue;
        }
        char32_t c;
        i += utf8::decode(text + i, (size_t)(count - i), &c);
        w += glyph(c).advance;
    }
    return w;
}

} // namespace gdi
