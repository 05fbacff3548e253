/*
 * Takes the length from the lead byte, gathers the payload bits, then range-checks the result,
 * leaving *code untouched on failure.
 */
#include "platform/common/utf8_char.h"

int utf8_length(const uint8_t *bytes, size_t count, char32_t *code)
{
    if (count == 0)
        return 0;
    int length = bytes[0] < 0x80              ? 1
                 : (bytes[0] & 0xE0) == 0xC0 ? 2
                 : (bytes[0] & 0xF0) == 0xE0 ? 3
                 : (bytes[0] & 0xF8) == 0xF0 ? 4
                                             : 0;
    // Keeps the loop's reads within count.
    if (length == 0 || (size_t)length > count)
        return 0;
    // For length 3 the mask is 0x0F: E2 82 AC gives 2, 0x82, then 0x20AC.
    char32_t value = length == 1 ? bytes[0] : bytes[0] & (0x7F >> length);
    for (int k = 1; k < length; k++) {
        if ((bytes[k] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (bytes[k] & 0x3F);
    }
    // Indexed by length; C0 80 yields 0, under 0x80, so is refused.
    static constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    if (code)
        *code = value;
    return length;
}
