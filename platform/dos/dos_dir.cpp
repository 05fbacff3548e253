// LB_DIR's listing of a DOS directory: DOS wildcard matching of host names,
// the DOS attributes a host file stands for, and the entries for files,
// subdirectories and drives that a list box adds.
#include "platform/dos/dos_dir.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

#include "platform/dos/drives.h"

namespace {

constexpr unsigned ddl_readonly = 0x0001;
constexpr unsigned ddl_hidden = 0x0002;
constexpr unsigned ddl_directory = 0x0010;
constexpr unsigned ddl_archive = 0x0020;
constexpr unsigned ddl_drives = 0x4000;
constexpr unsigned ddl_exclusive = 0x8000;

// One part (name or extension) against its pattern: '?' takes one character
// (or none at the end, as FCB matching pads with blanks), '*' the rest.
bool match_part(const std::string &pattern, const std::string &part)
{
    size_t i = 0;
    for (; i < pattern.size(); i++) {
        char p = pattern[i];
        if (p == '*')
            return true;
        if (i >= part.size()) {
            if (p != '?')
                return false;
            continue;
        }
        if (p != '?' && std::toupper((unsigned char)p) != std::toupper((unsigned char)part[i]))
            return false;
    }
    return i >= part.size();
}

void split_name(const std::string &name, std::string *base, std::string *ext)
{
    size_t dot = name.rfind('.');
    if (name == "..") {
        *base = name;
        ext->clear();
    } else if (dot == std::string::npos || dot == 0) {
        *base = name;
        ext->clear();
    } else {
        *base = name.substr(0, dot);
        *ext = name.substr(dot + 1);
    }
}

} // namespace

int dos_match(const char *pattern, const char *name)
{
    std::string pb, pe, nb, ne;
    std::string pat = pattern;
    size_t dot = pat.rfind('.');
    if (dot == std::string::npos) {
        pb = pat;
    } else {
        pb = pat.substr(0, dot);
        pe = pat.substr(dot + 1);
    }
    split_name(name, &nb, &ne);
    return match_part(pb, nb) && match_part(pe, ne);
}

int dos_dir_list(const char *pattern, unsigned attributes, NameBlock &entries)
{
    std::string all = pattern && *pattern ? pattern : "*.*";
    size_t cut = all.find_last_of("\\/:");
    std::string dir_part = cut == std::string::npos ? std::string() : all.substr(0, cut + 1);
    std::string file_part = cut == std::string::npos ? all : all.substr(cut + 1);
    if (file_part.empty())
        file_part = "*.*";

    DosPlace place;
    if (!dos_place(dir_part.empty() ? "." : dir_part.c_str(), &place))
        return -1;
    std::string host = dos_host(place);
    DIR *d = opendir(host.c_str());
    if (!d)
        return -1;
    // A first pass sizes the listing, so its one block is taken once and
    // never doubles: a folder of 70 000 pieces would otherwise hold its
    // names twice while the block moves.
    size_t names = 26, bytes = 26 * 5;
    while (dirent *e = readdir(d)) {
        names++;
        bytes += std::strlen(e->d_name) + 2;
    }
    rewinddir(d);
    entries.reserve(names, bytes);
    int added = 0;
    while (dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name == ".")
            continue;
        if (name == ".." && place.parts.empty())
            continue;
        bool hidden = name[0] == '.' && name != "..";
        if (hidden && !(attributes & ddl_hidden))
            continue;
        if (!dos_match(file_part.c_str(), name.c_str()))
            continue;
        // The entry's type comes with it on most file systems; the status is
        // read only where the type is unknown or a link, or where the
        // read-only attribute decides, so a fill of a folder of thousands of
        // pieces costs one pass over its names.
        bool need_mode = (attributes & ddl_exclusive) && (attributes & ddl_readonly);
        struct stat st = {};
        if (need_mode || e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            std::string path = host == "/" ? "/" + name : host + "/" + name;
            if (stat(path.c_str(), &st) != 0)
                continue;
        } else {
            st.st_mode = e->d_type == DT_DIR ? S_IFDIR : e->d_type == DT_REG ? S_IFREG | S_IWUSR : 0;
        }
        if (S_ISDIR(st.st_mode)) {
            if ((attributes & ddl_directory) && entries.push_back("[" + name + "]") != NameBlock::npos)
                added++;
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        bool readonly = !(st.st_mode & S_IWUSR);
        bool take = !(attributes & ddl_exclusive) || (readonly && (attributes & ddl_readonly)) ||
                    (attributes & ddl_archive) || (hidden && (attributes & ddl_hidden));
        if (take && entries.push_back(name) != NameBlock::npos)
            added++;
    }
    closedir(d);
    if (attributes & ddl_drives) {
        for (int n = 1; n <= 26; n++) {
            const char drive[] = {'[', '-', (char)('a' + n - 1), '-', ']', '\0'};
            if (dos_drive(n)->present && entries.push_back(drive) != NameBlock::npos)
                added++;
        }
    }
    return added;
}
