// The file-name check and the names of a set's pieces: control characters,
// DEL, bytes that form no UTF-8 character and the characters that MS-DOS will
// not take in a name make a name bad; and a piece name must fit the host's
// name length.
#include "format/stuff.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "format/piece.h"
#include "platform/dos/rtl.h"

namespace {

const char ILLEGAL_NAME_CHARS[] = "@^\"/?+=|;,[]*";

} // namespace

int bad_name(const char *name, const char *set)
{
    for (const unsigned char *p = (const unsigned char *)name; *p;) {
        // A host name is UTF-8: a character of 128 and above is a name's
        // own, a byte that forms none is no character anyone typed.
        if (*p >= 128) {
            // The zero at the name's end is no continuation byte, so the
            // look never passes it.
            int length = utf8_length(p, 4);
            if (!length)
                return 1;
            p += length;
            continue;
        }
        if (*p < 32 || *p == 127)
            return 1;
        if (std::strchr(set, *p))
            return 1;
        p++;
    }
    return 0;
}

int check_name(const char *name)
{
    return bad_name(name, ILLEGAL_NAME_CHARS) ? 1 : 0;
}

long piece_name_too_long(const char *base, uint32_t number)
{
    // The last part of the base is the start of the piece's file name; in
    // the window programs a path may also part at '\\' and ':'.
    const char *last = base;
    for (const char *p = base; *p; p++)
        if (*p == '/' || (rtl_dos_paths && (*p == '\\' || *p == ':')))
            last = p + 1;
    std::string directory = last == base ? std::string(".") : std::string(base).substr(0, (size_t)(last - base));
    long limit = rtl_dos_paths ? -1 : pathconf(directory.c_str(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = NAME_MAX;
    char digits[PIECE_SUFFIX_ROOM];
    int suffix = std::snprintf(digits, sizeof digits, ".%03lu", (unsigned long)number);
    return std::strlen(last) + (size_t)suffix > (size_t)limit ? limit : 0;
}
