// The file-name check: control characters, bytes of 128 and above, and the
// characters that MS-DOS will not take in a name make a name bad.
#include "format/stuff.h"

#include <cstring>

namespace {

const char ILLEGAL_NAME_CHARS[] = "@^\"/?+=|;,[]*";

} // namespace

int bad_name(const char *name, const char *set)
{
    for (const char *p = name; *p; p++) {
        // Taken as signed 8-bit: every byte of 128 and above is below 32 too.
        if ((signed char)*p < 32)
            return 1;
        if (std::strchr(set, *p))
            return 1;
    }
    return 0;
}

int check_name(const char *name)
{
    return bad_name(name, ILLEGAL_NAME_CHARS) ? 1 : 0;
}
