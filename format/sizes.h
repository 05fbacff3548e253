// Sizes as people write them, for the chunk size of both splitters: digits
// alone are bytes; digits with k, M or G count powers of 1024 and with kB, MB
// or GB powers of 1000 (the first letter in either case); or the name of a
// medium. One reader serves the command line and the window's field.
#pragma once

#include <cstdint>

// Reads text as a size. Leading blanks and a sign come before the digits, as
// they always did, and trailing blanks are allowed; text without digits (and
// no medium's name) reads as 0. A size beyond the 64-bit range is held at its
// end, never wrapped. Answers 1 with *size set, or 0 when something other than
// one of the units follows the digits ("100x", "1kb", "1 k").
int read_size_text(const char *text, int64_t *size);

// The accepted forms in a few words, for a message or a usage text: whole
// lines, each ending in "\n". A literal, so that it joins other texts.
#define SIZE_FORMS_TEXT                                                                                               \
    "A size is a number of bytes (1457664), a number with k, M or G for units of\n"                                   \
    "1024 bytes, 1024 k and 1024 M (1440k), with kB, MB or GB for units of 1000\n"                                    \
    "(1440kB), or a medium: dos720 (730100 bytes, a 720K MS-DOS disk), amiga880\n"                                    \
    "(843752, an 880K Amiga disk), dos1440 (1457664, a 1.44M MS-DOS disk) or\n"                                       \
    "cd700 (700M, a CD).\n"
