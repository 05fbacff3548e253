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
#include <string_view>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_dir.h"
#include "platform/dos/drives.h"
#include "platform/dos/name_cache.h"

namespace {

// Appends to host, a host directory, a slash and the host's name in it for
// name: the name itself when it exists, else the only one that equals it
// without regard to case, else the name as written.
void append_host_name(std::string &host, std::string_view name)
{
    size_t dir_end = host.size();
    host += '/';
    host += name;
    struct stat st;
    if (lstat(host.c_str(), &st) == 0)
        return;
    std::string found = name_cache_find(dir_end ? host.substr(0, dir_end) : std::string("/"), std::string(name));
    host.resize(dir_end + 1);
    host += found;
}

// Walks a DOS path to its host path in host, built once, each name appended
// as the host spells it (or as written, by as_written): the drive's root,
// its current directory unless the path starts at the root, then the names
// of the path, "." and ".." folded (never above the root). *root_length
// tells where the root ends, *drive which drive it is. 0 when the drive is
// not in the table.
int walk(const char *path, int as_written, std::string &host, size_t *root_length, int *drive)
{
    const char *p = path;
    if (p[0] && p[1] == ':') {
        int letter = p[0] & ~0x20;
        if (letter < 'A' || letter > 'Z')
            return 0;
        *drive = letter - 'A' + 1;
        p += 2;
    } else {
        *drive = dos_getdrive();
    }
    const DosDrive *d = dos_drive(*drive);
    if (!d || !d->present)
        return 0;
    bool from_root = *p == '\\' || *p == '/';
    size_t room = d->root.size() + std::strlen(p) + 1;
    if (!from_root)
        for (const std::string &part : d->cwd)
            room += part.size() + 1;
    host.reserve(room);
    host = d->root;
    *root_length = host.size();
    if (!from_root)
        for (const std::string &part : d->cwd) {
            host += '/';
            host += part;
        }
    while (*p) {
        while (*p == '\\' || *p == '/')
            p++;
        const char *end = p;
        while (*end && *end != '\\' && *end != '/')
            end++;
        std::string_view name(p, (size_t)(end - p));
        p = end;
        if (name.empty() || name == ".")
            continue;
        if (name == "..") {
            // Every name below the root was appended after a slash.
            if (host.size() > *root_length)
                host.resize(host.rfind('/'));
            continue;
        }
        if (as_written == DOS_ALL_AS_WRITTEN || (as_written == DOS_LAST_AS_WRITTEN && !*end)) {
            host += '/';
            host += name;
        } else {
            append_host_name(host, name);
        }
    }
    return 1;
}

// The host path of a DOS path by the walk; an empty string when the drive
// is not in the table.
std::string host_of(const char *dos_path, int as_written)
{
    std::string host;
    size_t root_length;
    int drive;
    if (!walk(dos_path, as_written, host, &root_length, &drive))
        return std::string();
    if (host.empty())
        host.push_back('/');
    return host;
}

} // namespace

int dos_place(const char *path, DosPlace *place)
{
    return dos_place_as(path, place, DOS_LOOK_UP);
}

int dos_place_as(const char *path, DosPlace *place, int as_written)
{
    std::string host;
    size_t root_length;
    int drive;
    if (!walk(path, as_written, host, &root_length, &drive))
        return 0;
    place->drive = drive;
    // No host name holds a slash: the names below the root are the pieces
    // between the slashes.
    place->parts.clear();
    for (size_t at = root_length; at < host.size();) {
        size_t next = host.find('/', at + 1);
        if (next == std::string::npos)
            next = host.size();
        place->parts.emplace_back(host, at + 1, next - at - 1);
        at = next;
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
    return host_of(dos_path, DOS_LOOK_UP);
}

std::string dos_to_host_written(const char *dos_path)
{
    return host_of(dos_path, DOS_LAST_AS_WRITTEN);
}

std::string dos_to_host_plain(const char *dos_path)
{
    return host_of(dos_path, DOS_ALL_AS_WRITTEN);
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
