// The one UTF-8 decoder: the name checks of every program and the window
// layer's text routines both read characters with it, so a name the check
// takes is drawn, stepped over and measured as the same characters.
#pragma once

#include <cstddef>
#include <cstdint>

// The length of the UTF-8 character that starts at bytes, of which count
// are there: 1 for a byte below 128, 2 to 4 for a valid sequence, 0 when
// the bytes form none (a stray continuation byte, a cut sequence, an
// overlong form, a surrogate or a value past U+10FFFF). Its value goes to
// *code when code is given and the length is not 0.
int utf8_length(const uint8_t *bytes, size_t count, char32_t *code = nullptr);
