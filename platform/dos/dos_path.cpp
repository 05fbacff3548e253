// DOS paths to host paths: the drive letter picks a host directory from the
// drive table, backslashes (or slashes) separate names, and each name is
// matched to the host's name for it: exactly if it exists, else the one host
// name that equals it without regard to case (a DOS name has one case; a
// Linux name has two, and two names that differ only in case are two files,
// so neither is taken for a third spelling). The last name of a file about to
// be written is taken as written, so an output never lands on a file of
// another spelling.
#include "platform/dos/dos_path.h"

#include <cstring>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_dir.h"
#include "platform/dos/drives.h"
#include "platform/dos/name_cache.h"

namespace {

// The host name in `dir` for `name`: itself when it exists, else the only
// one that equals it without regard to case, else the name as written.
std::string host_name_in(const std::string &dir, const std::string &name)
{
    std::string exact = dir + "/" + name;
    struct stat st;
    if (lstat(exact.c_str(), &st) == 0)
        return name;
    return name_cache_find(dir, name);
}

} // namespace

int dos_place(const char *path, DosPlace *place)
{
    return dos_place_as(path, place, DOS_LOOK_UP);
}

int dos_place_as(const char *path, DosPlace *place, int as_written)
{
    const char *p = path;
    int drive;
    if (p[0] && p[1] == ':') {
        int letter = p[0] & ~0x20;
        if (letter < 'A' || letter > 'Z')
            return 0;
        drive = letter - 'A' + 1;
        p += 2;
    } else {
        drive = dos_getdrive();
    }
    DosDrive *d = dos_drive(drive);
    if (!d || !d->present)
        return 0;
    place->drive = drive;
    if (*p == '\\' || *p == '/')
        place->parts.clear();
    else
        place->parts = d->cwd;
    std::string host = dos_host(*place);
    while (*p) {
        while (*p == '\\' || *p == '/')
            p++;
        const char *end = p;
        while (*end && *end != '\\' && *end != '/')
            end++;
        std::string name(p, end);
        p = end;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            if (!place->parts.empty())
                place->parts.pop_back();
            host = dos_host(*place);
            continue;
        }
        bool keep = as_written == DOS_ALL_AS_WRITTEN || (as_written == DOS_LAST_AS_WRITTEN && !*end);
        std::string real = keep ? name : host_name_in(host, name);
        place->parts.push_back(real);
        host = dos_host(*place);
    }
    return 1;
}

std::string dos_host(const DosPlace &place)
{
    const DosDrive *d = dos_drive(place.drive);
    std::string host = d ? d->root : std::string();
    for (const std::string &part : place.parts)
        host += "/" + part;
    return host.empty() ? "/" : host;
}

std::string dos_to_host(const char *dos_path)
{
    DosPlace place;
    if (!dos_place(dos_path, &place))
        return std::string();
    return dos_host(place);
}

std::string dos_to_host_written(const char *dos_path)
{
    DosPlace place;
    if (!dos_place_as(dos_path, &place, DOS_LAST_AS_WRITTEN))
        return std::string();
    return dos_host(place);
}

std::string dos_to_host_plain(const char *dos_path)
{
    DosPlace place;
    if (!dos_place_as(dos_path, &place, DOS_ALL_AS_WRITTEN))
        return std::string();
    return dos_host(place);
}

int dos_find_name(const char *name, char *found, int size)
{
    DosPlace place;
    if (!name || !*name || std::strpbrk(name, "\\/:") || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0 || !dos_place(name, &place) || place.parts.empty())
        return 0;
    struct stat st;
    const std::string &last = place.parts.back();
    if (lstat(dos_host(place).c_str(), &st) != 0 || last.size() + 1 > (size_t)size)
        return 0;
    std::memcpy(found, last.c_str(), last.size() + 1);
    return 1;
}

int dos_names_have_case(void)
{
    return 1;
}

namespace {

void dos_changed(const std::string &gone, const std::string &made)
{
    dos_dir_changed(gone, made);
    if (!made.empty())
        name_cache_created(made);
}

} // namespace

const struct rtl_names dos_names = {dos_to_host, dos_to_host_written, dos_to_host_plain, dos_dir_changing,
                                    dos_changed};
