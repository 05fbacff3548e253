// The layer's character set: program strings are UTF-8, and every routine
// that steps, measures or draws text goes a whole character at a time, the
// way the double-byte versions of the system stepped over lead bytes. A
// byte that starts no valid sequence counts as one character of its own
// (shown as U+FFFD), so no text is ever split inside a character or lost.
#pragma once

#include <cstddef>
#include <string_view>

namespace utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// The character at the start of text (size bytes, at least 1) into *code;
// answers its length in bytes, 1 to 4.
int decode(const char *text, size_t size, char32_t *code);
// The UTF-8 bytes of a character into out; answers their count, 1 to 4
// (0, with nothing written, for a surrogate or a value past U+10FFFF).
int encode(char32_t code, char out[4]);
// The index of the next or previous character boundary from index i.
size_t next(std::string_view text, size_t i);
size_t prev(std::string_view text, size_t i);
// i itself when it falls on a character boundary, else the boundary before.
size_t floor(std::string_view text, size_t i);

} // namespace utf8
