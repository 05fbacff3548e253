// The DOS layer's drive table, current drive and per-drive current
// directories, the DOS form of the current directory and interrupt 21h's
// removable-media query. The table is read from KERFA_DRIVES once, at first
// use, or again by dos_reset.
#include "platform/dos/dos.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/drives.h"
#include "platform/dos/rtl.h"

namespace {

DosDrive drives[27];
int current_drive = 3;
bool loaded = false;

std::string trim_root(std::string dir)
{
    while (!dir.empty() && dir.back() == '/')
        dir.pop_back();
    return dir;
}

bool is_dir(const std::string &host)
{
    struct stat st;
    return stat(host.empty() ? "/" : host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Parses "A=/dir,removable;C=/" into the table. false on a bad entry.
bool parse_table(const char *text)
{
    for (auto &d : drives)
        d = DosDrive();
    std::string all = text;
    size_t start = 0;
    bool any = false;
    while (start <= all.size()) {
        size_t end = all.find(';', start);
        if (end == std::string::npos)
            end = all.size();
        std::string entry = all.substr(start, end - start);
        start = end + 1;
        if (entry.empty())
            continue;
        if (entry.size() < 3 || entry[1] != '=')
            return false;
        int letter = entry[0] & ~0x20;
        if (letter < 'A' || letter > 'Z')
            return false;
        std::string dir = entry.substr(2);
        int removable = -1;
        size_t comma = dir.rfind(',');
        if (comma != std::string::npos) {
            std::string flag = dir.substr(comma + 1);
            if (flag == "removable")
                removable = 1;
            else if (flag == "fixed")
                removable = 0;
            else
                return false;
            dir.resize(comma);
        }
        if (dir.empty() || dir[0] != '/')
            return false;
        DosDrive &d = drives[letter - 'A' + 1];
        d.present = true;
        d.root = trim_root(dir);
        d.removable = removable;
        d.cwd.clear();
        if (!is_dir(d.root))
            return false;
        any = true;
    }
    return any;
}

// The drive whose root is the longest prefix of the host directory, with the
// rest as its current directory. False when no drive holds it; the first
// drive of the table is then current.
bool place_start(const std::string &host_dir)
{
    int best = 0;
    size_t best_len = 0;
    for (int n = 1; n <= 26; n++) {
        const DosDrive &d = drives[n];
        if (!d.present)
            continue;
        const std::string &r = d.root;
        bool prefix = host_dir.compare(0, r.size(), r) == 0 &&
                      (host_dir.size() == r.size() || host_dir[r.size()] == '/');
        if (prefix && (best == 0 || r.size() > best_len)) {
            best = n;
            best_len = r.size();
        }
    }
    if (best == 0) {
        for (int n = 1; n <= 26 && best == 0; n++)
            if (drives[n].present)
                best = n;
        current_drive = best;
        return false;
    }
    current_drive = best;
    DosDrive &d = drives[best];
    d.cwd.clear();
    std::string rest = host_dir.substr(best_len);
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t next = rest.find('/', pos);
        if (next == std::string::npos)
            next = rest.size();
        if (next > pos)
            d.cwd.push_back(rest.substr(pos, next - pos));
        pos = next + 1;
    }
    return true;
}

void ensure_loaded()
{
    if (!loaded)
        dos_reset(nullptr, nullptr);
}

// Whether the block device under a host directory is removable.
bool host_removable(const std::string &root)
{
    struct stat st;
    return stat(root.empty() ? "/" : root.c_str(), &st) == 0 && rtl_device_removable(st.st_dev);
}

} // namespace

DosDrive *dos_drive(int drive)
{
    ensure_loaded();
    if (drive < 1 || drive > 26)
        return nullptr;
    return &drives[drive];
}

int dos_reset(const char *table, const char *start_dir)
{
    loaded = true;
    const char *text = table ? table : std::getenv("KERFA_DRIVES");
    bool ok = parse_table(text && *text ? text : "C=/");
    if (!ok) {
        parse_table("C=/");
    }
    std::string start;
    if (start_dir) {
        start = start_dir;
    } else {
        char host[PATH_MAX];
        if (getcwd(host, sizeof host))
            start = host;
    }
    place_start(trim_root(start));
    return ok ? 1 : 0;
}

int dos_enter_host_dir(const char *host_dir)
{
    ensure_loaded();
    char real[PATH_MAX];
    if (!host_dir || !realpath(host_dir, real) || !is_dir(real))
        return 0;
    int previous = current_drive;
    if (!place_start(trim_root(real))) {
        current_drive = previous;
        return 0;
    }
    return 1;
}

int dos_chdrive(int drive)
{
    DosDrive *d = dos_drive(drive);
    if (!d || !d->present)
        return -1;
    current_drive = drive;
    return 0;
}

int dos_getdrive(void)
{
    ensure_loaded();
    return current_drive;
}

int dos_chdir(const char *path)
{
    DosPlace place;
    if (!path || !*path || !dos_place(path, &place))
        return -1;
    if (!is_dir(dos_host(place)))
        return -1;
    dos_drive(place.drive)->cwd = place.parts;
    return 0;
}

char *dos_getcwd(char *buffer, int size)
{
    ensure_loaded();
    std::string form(1, (char)('A' + current_drive - 1));
    form += ":\\";
    const DosDrive &d = drives[current_drive];
    for (size_t i = 0; i < d.cwd.size(); i++) {
        if (i > 0)
            form += '\\';
        form += d.cwd[i];
    }
    if (!buffer || size <= 0 || form.size() + 1 > (size_t)size) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, form.c_str(), form.size() + 1);
    return buffer;
}

namespace {

// The carry flag and AX of intdos's answer.
int intdos_answer(DOS_WORDREGS *regs, union REGS *out, bool carry, unsigned short ax)
{
    regs->ax = ax;
    regs->cflag = carry;
    std::memcpy(out, regs, sizeof *regs);
    return ax;
}

} // namespace

int intdos(union REGS *in, union REGS *out)
{
    // The bytes of the registers, read as words whichever view the caller
    // wrote: BL is the low byte of BX.
    DOS_WORDREGS regs;
    std::memcpy(&regs, in, sizeof regs);
    if (regs.ax != 0x4408)
        return intdos_answer(&regs, out, true, 0x01);
    int drive = regs.bx & 0xFF;
    if (drive == 0)
        drive = dos_getdrive();
    DosDrive *d = dos_drive(drive);
    if (!d || !d->present)
        return intdos_answer(&regs, out, true, 0x0F);
    int removable = d->removable >= 0 ? d->removable : host_removable(d->root);
    return intdos_answer(&regs, out, false, removable ? 0 : 1);
}
