// Host pass-through of the run-time file services; DOS names go through the
// drive table of the DOS layer when the window programs have asked for it.
// One rule for failures: errno says why, ENOENT for a DOS name with no host
// path.
#include "platform/dos/rtl.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

const struct rtl_names *rtl_dos_paths = nullptr;

namespace {

// Runs call on a name's host path, whose failure answer is failed. A DOS
// name is tried first with every part as written, which costs no look-up
// (the common case: the panes hold the host's spellings), and only when that
// names nothing on the path the DOS layer finds, each part in the folder's
// own spelling; a name to be written keeps its last part as written either
// way, so a new file is made as it was named, never over a file of another
// spelling. A DOS name that maps to nothing fails with ENOENT.
// The host path of a name with every part found as the DOS layer finds it,
// a name to be written keeping its last part as written; an empty string,
// with errno ENOENT, for a DOS name that maps to nothing.
std::string host_name(const char *name, int written)
{
    if (!rtl_dos_paths)
        return name;
    std::string host = written ? rtl_dos_paths->to_host_written(name) : rtl_dos_paths->to_host(name);
    if (host.empty())
        errno = ENOENT;
    return host;
}

template <typename Result, typename Call> Result on_host(const char *name, int written, Result failed, Call call)
{
    if (!rtl_dos_paths)
        return call(std::string(name));
    std::string plain = rtl_dos_paths->to_host_plain(name);
    if (plain.empty()) {
        errno = ENOENT;
        return failed;
    }
    Result result = call(plain);
    if (result != failed || (errno != ENOENT && errno != ENOTDIR))
        return result;
    int err = errno;
    std::string found = host_name(name, written);
    if (found.empty() || found == plain) {
        errno = err;
        return failed;
    }
    return call(found);
}

// The directory that a DOS name was last opened in, kept open: the next
// name in it is opened from there by its last part, which spares the walk
// along the whole path for every piece of a set. It is the folder as it was
// at that open, as a command-line program's current directory is; whoever
// may have waited for the user forgets it (rtl_forget_directory), since a
// disk may have been swapped or a folder renamed meanwhile. Each thread
// keeps its own (the recovery's workers open pieces too), closed when the
// thread ends.
struct kept_directory {
    std::string path;
    int fd = -1;
    ~kept_directory()
    {
        if (fd >= 0)
            close(fd);
    }
};
thread_local kept_directory kept;

int open_in_kept_directory(const std::string &host, int flags, mode_t mode)
{
    size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == host.size())
        return open(host.c_str(), flags, mode);
    std::string_view dir(host.data(), slash);
    if (kept.fd < 0 || dir != kept.path) {
        int fd = open(std::string(dir).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        // The open by the whole path fails as it should.
        if (fd < 0)
            return open(host.c_str(), flags, mode);
        rtl_forget_directory();
        kept.fd = fd;
        kept.path.assign(dir);
    }
    return openat(kept.fd, host.c_str() + slash + 1, flags, mode);
}

} // namespace

void rtl_forget_directory(void)
{
    if (kept.fd < 0)
        return;
    close(kept.fd);
    kept.fd = -1;
    kept.path.clear();
}

int rtl_stat(const char *name, struct stat *st)
{
    return on_host(name, 0, -1, [st](const std::string &host) { return stat(host.c_str(), st); });
}

FILE *rtl_fopen(const char *name, const char *mode)
{
    int writing = mode[0] != 'r';
    return on_host(name, writing, (FILE *)nullptr, [mode, writing](const std::string &host) {
        if (rtl_dos_paths && writing)
            rtl_dos_paths->changing(host);
        FILE *stream = std::fopen(host.c_str(), mode);
        if (stream && rtl_dos_paths && writing)
            rtl_dos_paths->changed(std::string(), host);
        return stream;
    });
}

int rtl_open(const char *name, int flags, mode_t mode)
{
    int creating = (flags & O_CREAT) != 0;
    return on_host(name, creating, -1, [flags, mode, creating](const std::string &host) {
        if (rtl_dos_paths && creating)
            rtl_dos_paths->changing(host);
        // A new file is made by its whole path, which its creation notice names.
        int fd = rtl_dos_paths && !creating ? open_in_kept_directory(host, flags | O_CLOEXEC, mode)
                                            : open(host.c_str(), flags | O_CLOEXEC, mode);
        if (fd >= 0 && rtl_dos_paths && creating)
            rtl_dos_paths->changed(std::string(), host);
        return fd;
    });
}

int rtl_chmod(const char *name, mode_t mode)
{
    return on_host(name, 0, -1, [mode](const std::string &host) { return chmod(host.c_str(), mode); });
}

int rtl_utimens(const char *name, const struct timespec times[2])
{
    return on_host(name, 0, -1,
                   [times](const std::string &host) { return utimensat(AT_FDCWD, host.c_str(), times, 0); });
}

int rtl_remove(const char *name)
{
    // Files only: the C library's remove would take an empty directory too.
    return on_host(name, 1, -1, [](const std::string &host) {
        if (rtl_dos_paths)
            rtl_dos_paths->changing(host);
        int status = unlink(host.c_str());
        if (status == 0 && rtl_dos_paths)
            rtl_dos_paths->changed(host, std::string());
        return status;
    });
}

int rtl_rename(const char *from, const char *to)
{
    std::string host_from = host_name(from, 1);
    std::string host_to = host_name(to, 1);
    if (host_from.empty() || host_to.empty())
        return -1;
    if (rtl_dos_paths)
        rtl_dos_paths->changing(host_to);
    if (rename(host_from.c_str(), host_to.c_str()) != 0)
        return -1;
    if (rtl_dos_paths)
        rtl_dos_paths->changed(host_from, host_to);
    return 0;
}

std::string rtl_host_written(const char *name)
{
    return host_name(name, 1);
}

std::string rtl_host_read(const char *name)
{
    std::string found;
    on_host(name, 0, -1, [&found](const std::string &host) {
        struct stat st;
        int status = stat(host.c_str(), &st);
        if (status == 0)
            found = host;
        return status;
    });
    return found;
}

int rtl_stat_written(const char *name, struct stat *st)
{
    return on_host(name, 1, -1, [st](const std::string &host) { return stat(host.c_str(), st); });
}

int rtl_identity(const char *name, dev_t *dev, ino_t *ino)
{
    struct stat st;
    if (rtl_stat(name, &st) != 0)
        return 0;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return 1;
}

namespace {

// Standard output was closed when the program started: whatever it prints
// there is lost, which is a failed write as a full disk is.
int output_was_closed = 0;

void check_standard_output(void)
{
    int failed = std::ferror(stdout);
    errno = 0;
    int closed = std::fclose(stdout) == 0;
    if (closed && !failed)
        return;
    // A write that failed before leaves no reason behind: the stream only
    // remembers that it failed.
    int reason = output_was_closed ? EBADF : !closed && errno != 0 ? errno : EIO;
    std::fprintf(stderr, "Output error: %s\n", std::strerror(reason));
    _exit(20);
}

} // namespace

int rtl_standard_output_closed(void)
{
    return output_was_closed;
}

void rtl_open_standard_streams(void)
{
    std::atexit(check_standard_output);
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free descriptor, which is fd itself, as the
        // lower ones are open by now. A closed standard output gets a device
        // that refuses every write, so that a report printed there fails
        // instead of vanishing; one that prints nothing is not failed.
        int stand_in = -1;
        if (fd == 1) {
            output_was_closed = 1;
            stand_in = open("/dev/full", O_WRONLY);
        }
        if (stand_in < 0)
            stand_in = open("/dev/null", O_RDWR);
        if (stand_in != fd && stand_in >= 0)
            close(stand_in);
    }
}

int rtl_device_removable(dev_t device)
{
    char path[128];
    unsigned maj = major(device), min = minor(device);
    // A partition's flag is its disk's, one folder up.
    const char *forms[] = {"/sys/dev/block/%u:%u/removable", "/sys/dev/block/%u:%u/../removable"};
    for (const char *form : forms) {
        std::snprintf(path, sizeof path, form, maj, min);
        FILE *f = std::fopen(path, "r");
        if (!f)
            continue;
        int c = std::fgetc(f);
        std::fclose(f);
        return c == '1';
    }
    return 0;
}
