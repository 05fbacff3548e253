// UTF-8 decoding and stepping for the layer's text routines. Overlong
// forms, surrogates and values past U+10FFFF are not characters: their
// first byte stands alone.
#include "platform/win/kernel/utf8.h"

#include <cstring>

#include "platform/common/utf8_char.h"
#include "platform/win/win16.h"

namespace utf8 {

int decode(const char *text, size_t size, char32_t *code)
{
    int length = utf8_length(reinterpret_cast<const uint8_t *>(text), size, code);
    if (length)
        return length;
    *code = replacement;
    return 1;
}

int encode(char32_t code, char out[4])
{
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    int n = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (n == 1) {
        out[0] = (char)code;
        return 1;
    }
    static constexpr unsigned char leads[5] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (int k = n - 1; k > 0; k--, code >>= 6)
        out[k] = (char)(0x80 | (code & 0x3F));
    out[0] = (char)(leads[n] | code);
    return n;
}

size_t next(std::string_view text, size_t i)
{
    if (i >= text.size())
        return text.size();
    char32_t c;
    return i + (size_t)decode(text.data() + i, text.size() - i, &c);
}

size_t floor(std::string_view text, size_t i)
{
    if (i >= text.size())
        return text.size();
    // Only a boundary found by decoding forward is sure: a stray
    // continuation byte is a character of its own.
    size_t start = i;
    for (int back = 0; back < 3 && start > 0 && ((unsigned char)text[start] & 0xC0) == 0x80; back++)
        start--;
    while (start < i) {
        size_t n = next(text, start);
        if (n > i)
            return start;
        start = n;
    }
    return i;
}

size_t prev(std::string_view text, size_t i)
{
    if (i == 0)
        return 0;
    if (i > text.size())
        i = text.size();
    return floor(text, i - 1);
}

} // namespace utf8

LPSTR AnsiNext(LPCSTR current)
{
    if (!current || !*current)
        return const_cast<LPSTR>(current);
    char32_t c;
    return const_cast<LPSTR>(current + utf8::decode(current, std::strlen(current), &c));
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current)
{
    if (!start || !current || current <= start)
        return const_cast<LPSTR>(start);
    std::string_view text(start, (size_t)(current - start));
    return const_cast<LPSTR>(start + utf8::prev(text, text.size()));
}
