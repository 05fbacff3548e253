// Composing and trimming the DOS paths of the panes: a directory and a name
// joined into one path, and a base name with its extension removed. Plain
// string work; the directories themselves are the panes' business.
#include <cstring>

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
