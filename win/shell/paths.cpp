// Composing and trimming the DOS paths of the panes: a directory and a name
// joined into one path, a base name with its extension removed, a directory
// shortened for its text, and whether the drive a path names is removable
// (MS-DOS's answer, for the disk prompts). The directories themselves are
// the panes' business.
#include <cstring>

#include "platform/dos/dos.h"
#include "win/shell/shell.h"

int make_path(const char *directory, const char *name, char *destination)
{
    size_t length = std::strlen(directory);
    std::memcpy(destination, directory, length);
    if (length == 0 || (directory[length - 1] != ':' && directory[length - 1] != '\\'))
        destination[length++] = '\\';
    std::strcpy(destination + length, name);
    return std::strpbrk(destination, "?*") != nullptr;
}

void strip_extension(char *name)
{
    for (char *p = name + std::strlen(name); p > name;) {
        --p;
        if (*p == '\\' || *p == ':')
            return;
        if (*p == '.') {
            *p = '\0';
            return;
        }
    }
}

void shorten_dir(const char *dir, int width, int (*measure)(const char *, int), char *destination)
{
    size_t length = std::strlen(dir);
    if (measure(dir, (int)length) <= width) {
        std::memcpy(destination, dir, length + 1);
        return;
    }
    const char *first = std::strchr(dir, '\\');
    size_t head = first ? (size_t)(first - dir) + 1 : 0;
    std::memcpy(destination, dir, head);
    std::strcpy(destination + head, "...");
    size_t kept = head + 3;
    // Whole directories from the end while they fit, each with its '\\'.
    const char *tail = nullptr;
    for (const char *p = dir + length; p > dir + head;) {
        --p;
        if (*p != '\\')
            continue;
        std::strcpy(destination + kept, p);
        if (measure(destination, (int)std::strlen(destination)) > width)
            break;
        tail = p;
    }
    if (!tail) {
        // The last directory alone is too wide: as much of its end as fits.
        const char *from = dir + length;
        while (from > dir + head) {
            const char *before = AnsiPrev(dir, from);
            if (*before == '\\')
                break;
            std::strcpy(destination + kept, before);
            if (measure(destination, (int)std::strlen(destination)) > width)
                break;
            from = before;
        }
        tail = from;
    }
    std::strcpy(destination + kept, tail);
}

int is_removable(const char *path)
{
    int letter = path[0] >= 'a' && path[0] <= 'z' ? path[0] - 'a' + 'A' : path[0];
    // Drive 0 would be the current drive, not the one the path names.
    if (letter < 'A' || letter > 'Z' || path[1] != ':')
        return 0;
    union REGS regs;
    std::memset(&regs, 0, sizeof regs);
    regs.x.ax = 0x4408;
    regs.x.bx = (unsigned short)(letter - 'A' + 1);
    intdos(&regs, &regs);
    return regs.x.ax == 0 ? 1 : 0;
}
