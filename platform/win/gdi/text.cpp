// Text: one line drawn glyph by glyph, TextOut and its measuring, and
// DrawText's line breaking, alignment and mnemonic underline. Text is
// UTF-8, decoded a character at a time; a line is broken between words or
// after a path separator, and a word wider than the line between characters.
#include <algorithm>
#include <cstring>

#include "platform/win/gdi/objects.h"
#include "platform/win/kernel/utf8.h"

namespace gdi {

namespace {

// The ink laid over a pixel with a cover of so many 255ths, channel by channel.
uint32_t blend(uint32_t under, uint32_t ink, uint32_t cover)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        uint32_t u = (under >> shift) & 0xFF, i = (ink >> shift) & 0xFF;
        out |= ((u * (255 - cover) + i * cover + 127) / 255) << shift;
    }
    return out;
}

} // namespace

// Draws one line of text at logical (x, y), the top of its cell; answers
// the width. `underline_at` is the byte index of a character to underline,
// or -1.
int draw_line(Context *dc, int x, int y, const char *text, int count, int underline_at)
{
    Font *f = font_of(dc);
    const TEXTMETRIC &tm = f->metrics();
    int width = f->text_width(text, count);
    if (dc->mode == OPAQUE)
        fill(dc, x, y, x + width, y + tm.tmHeight, pixel_of(dc->back));
    uint32_t ink = pixel_of(dc->text);
    int pen_x = x + dc->ox, base = y + dc->oy + tm.tmAscent;
    display::Surface *s = dc->surface;
    if (!s || !s->pixels)
        return width;
    for (int i = 0, n = 0; i < count; i += n) {
        char32_t c;
        n = utf8::decode(text + i, (size_t)(count - i), &c);
        const Glyph &g = f->glyph(c);
        for (int gy = 0; gy < g.height; gy++) {
            int sy = base - g.top + gy;
            for (int gx = 0; gx < g.width; gx++) {
                int sx = pen_x + g.left + gx;
                uint8_t cover = g.mask[(size_t)gy * g.width + gx];
                if (cover && inside_clip(dc, sx, sy)) {
                    uint32_t &pixel = s->pixels[(size_t)sy * s->width + sx];
                    pixel = cover == 255 ? ink : blend(pixel, ink, cover);
                }
            }
        }
        if (i == underline_at) {
            for (int ux = 0; ux < g.advance; ux++)
                if (inside_clip(dc, pen_x + ux, base + 1))
                    s->pixels[(size_t)(base + 1) * s->width + pen_x + ux] = ink;
        }
        pen_x += g.advance;
    }
    note_drawn(dc, {x + dc->ox, y + dc->oy, x + dc->ox + width, y + dc->oy + tm.tmHeight});
    return width;
}

} // namespace gdi

using namespace gdi;

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC *metrics)
{
    Context *dc = context(hdc);
    if (!dc || !metrics)
        return FALSE;
    *metrics = font_of(dc)->metrics();
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count)
{
    Context *dc = context(hdc);
    if (!dc || !text || count < 0)
        return FALSE;
    draw_line(dc, x, y, text, count, -1);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count)
{
    Context *dc = context(hdc);
    Font *f = dc ? font_of(dc) : Font::get(FontKind::system);
    int w = text && count > 0 ? f->text_width(text, count) : 0;
    return (DWORD)MAKELONG(w, f->metrics().tmHeight);
}

namespace {

// One line of DrawText: its text without '&' prefixes, and the index of the
// mnemonic letter.
struct Line {
    std::string text;
    int underline = -1;
};

Line strip_prefix(const char *text, int count, bool prefix)
{
    Line line;
    for (int i = 0; i < count; i++) {
        if (prefix && text[i] == '&' && i + 1 < count) {
            i++;
            if (text[i] != '&')
                line.underline = (int)line.text.size();
        }
        line.text += text[i];
    }
    return line;
}

// Breaks the text into lines: at '\n' (a '\r' before it dropped), and with
// DT_WORDBREAK between words where a line would pass `width`.
std::vector<Line> layout(Font *f, const char *text, int count, int width, UINT format)
{
    std::vector<Line> lines;
    bool prefix = !(format & DT_NOPREFIX);
    if (format & DT_SINGLELINE) {
        lines.push_back(strip_prefix(text, count, prefix));
        return lines;
    }
    int start = 0;
    for (int i = 0; i <= count; i++) {
        if (i < count && text[i] != '\n')
            continue;
        int end = i;
        if (end > start && text[end - 1] == '\r')
            end--;
        Line whole = strip_prefix(text + start, end - start, prefix);
        start = i + 1;
        if (!(format & DT_WORDBREAK)) {
            lines.push_back(whole);
            continue;
        }
        const std::string &s = whole.text;
        size_t pos = 0;
        do {
            // last_break: where the next line may start, the line ending
            // before a space or after a separator that still fits.
            size_t fit = s.size() - pos, last_break = std::string::npos;
            int w = 0;
            for (size_t k = pos, next = pos; k < s.size(); k = next) {
                char32_t c;
                next = k + (size_t)utf8::decode(s.data() + k, s.size() - k, &c);
                w += f->glyph(c).advance;
                if (c == ' ')
                    last_break = k;
                if (w > width && k > pos) {
                    fit = (last_break != std::string::npos && last_break > pos ? last_break : k) - pos;
                    break;
                }
                if (c == '\\' || c == '/')
                    last_break = next;
            }
            Line part;
            part.text = s.substr(pos, fit);
            if (whole.underline >= (int)pos && whole.underline < (int)(pos + fit))
                part.underline = whole.underline - (int)pos;
            lines.push_back(part);
            pos += fit;
            while (pos < s.size() && s[pos] == ' ')
                pos++;
        } while (pos < s.size());
    }
    return lines;
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, RECT *rect, UINT format)
{
    Context *dc = context(hdc);
    if (!dc || !text || !rect)
        return 0;
    if (count < 0)
        count = (int)std::strlen(text);
    Font *f = font_of(dc);
    int lh = f->metrics().tmHeight;
    std::vector<Line> lines = layout(f, text, count, rect->right - rect->left, format);
    int height = (int)lines.size() * lh;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line &l : lines)
            widest = std::max(widest, f->text_width(l.text.data(), (int)l.text.size()));
        rect->right = (int16_t)(rect->left + widest);
        rect->bottom = (int16_t)(rect->top + height);
        return height;
    }
    Clip saved = dc->clip;
    if (!(format & DT_NOCLIP)) {
        Clip narrowed;
        display::Rect r{rect->left + dc->ox, rect->top + dc->oy, rect->right + dc->ox, rect->bottom + dc->oy};
        for (const display::Rect &c : saved.rects) {
            display::Rect n{std::max(c.left, r.left), std::max(c.top, r.top), std::min(c.right, r.right),
                            std::min(c.bottom, r.bottom)};
            if (n.left < n.right && n.top < n.bottom)
                narrowed.rects.push_back(n);
        }
        dc->clip = narrowed;
    }
    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect->top + (rect->bottom - rect->top - lh) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect->bottom - lh;
    for (const Line &l : lines) {
        int w = f->text_width(l.text.data(), (int)l.text.size());
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        draw_line(dc, x, y, l.text.data(), (int)l.text.size(), l.underline);
        y += lh;
    }
    dc->clip = saved;
    return height;
}
