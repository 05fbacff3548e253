// The size reader: a number with its unit, or a medium's name from the table
// below, whose sizes are the largest file that each medium holds.
#include "format/sizes.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

struct medium {
    const char *name;
    int64_t size;
};

// 720K MS-DOS and 880K Amiga disks as the splitter's information text quotes
// them; a 1.44M MS-DOS disk holds 2847 clusters of 512 bytes; a CD 700 MiB.
const struct medium media[] = {
    {"dos720", 730100},
    {"amiga880", 843752},
    {"dos1440", 1457664},
    {"cd700", 700LL * 1024 * 1024},
};

struct unit {
    const char *name; // after the digits; its first letter in either case
    int64_t factor;
};

const struct unit units[] = {
    {"k", 1024LL},       {"M", 1024LL * 1024},       {"G", 1024LL * 1024 * 1024},
    {"kB", 1000LL},      {"MB", 1000LL * 1000},      {"GB", 1000LL * 1000 * 1000},
};

int is_unit(const char *text, size_t length, const struct unit *u)
{
    return std::strlen(u->name) == length && std::tolower((unsigned char)text[0]) == std::tolower(u->name[0]) &&
           std::strncmp(text + 1, u->name + 1, length - 1) == 0;
}

int64_t times(int64_t value, int64_t factor)
{
    if (value > INT64_MAX / factor)
        return INT64_MAX;
    if (value < INT64_MIN / factor)
        return INT64_MIN;
    return value * factor;
}

} // namespace

int read_size_text(const char *text, int64_t *size)
{
    const char *p = text;
    while (std::isspace((unsigned char)*p))
        p++;
    size_t length = std::strlen(p);
    while (length > 0 && std::isspace((unsigned char)p[length - 1]))
        length--;
    for (const struct medium &m : media)
        if (std::strlen(m.name) == length && strncasecmp(p, m.name, length) == 0) {
            *size = m.size;
            return 1;
        }

    const char *end = p + length;
    int negative = 0;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    int64_t value = 0;
    const char *digits = p;
    while (p < end && std::isdigit((unsigned char)*p)) {
        int digit = *p++ - '0';
        value = value > (INT64_MAX - digit) / 10 ? INT64_MAX : value * 10 + digit;
    }
    if (negative)
        value = -value;
    if (p == digits) {
        *size = 0;
        return 1;
    }
    int64_t factor = 1;
    if (p < end) {
        const struct unit *found = nullptr;
        for (const struct unit &u : units)
            if (is_unit(p, (size_t)(end - p), &u))
                found = &u;
        if (!found)
            return 0;
        factor = found->factor;
    }
    *size = times(value, factor);
    return 1;
}
