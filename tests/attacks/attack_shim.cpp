// A shim for the attack tests, loaded with LD_PRELOAD into a program under
// test: at the program's first write of data to a file that is no standard
// stream, it changes a file the program reads, as another process could do
// at that moment, and then lets the write go on. KERFA_ATTACK says how (unset
// or empty: not at all):
//   flip:PATH:OFFSET  toggles the byte at OFFSET (the file keeps its size)
//   cut:PATH:SIZE     truncates the file to SIZE bytes
//   regrow:PATH       empties the file and writes the same bytes back
//   term              sends the program SIGTERM, as a user stopping it
// With KERFA_ATTACK_AFTER_READ=PATH the attack waits for the first write of
// data after the program read from PATH: the bytes of a later piece are then
// in the program's memory when the piece changes.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fired = 0;
// The file KERFA_ATTACK_AFTER_READ names has been read from (or none is named).
int armed = 0;

// Notes a read from fd: the attack is armed once fd is the named file.
void note_read(int fd)
{
    const char *path = std::getenv("KERFA_ATTACK_AFTER_READ");
    struct stat named, read_from;
    if (!armed && path && stat(path, &named) == 0 && fstat(fd, &read_from) == 0 && named.st_dev == read_from.st_dev &&
        named.st_ino == read_from.st_ino)
        armed = 1;
}

void attack(void)
{
    const char *spec = std::getenv("KERFA_ATTACK");
    const char *after = std::getenv("KERFA_ATTACK_AFTER_READ");
    if (fired || !spec || !*spec || (after && *after && !armed))
        return;
    fired = 1;
    std::string text = spec;
    if (text == "term") {
        kill(getpid(), SIGTERM);
        return;
    }
    size_t first = text.find(':');
    size_t second = text.find(':', first + 1);
    std::string action = text.substr(0, first);
    std::string path = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    long long number = second == std::string::npos ? 0 : std::atoll(text.c_str() + second + 1);
    int fd = open(path.c_str(), O_RDWR);
    if (fd < 0)
        std::abort();
    if (action == "flip") {
        unsigned char byte;
        if (pread(fd, &byte, 1, number) != 1)
            std::abort();
        byte ^= 0x55;
        if (pwrite(fd, &byte, 1, number) != 1)
            std::abort();
    } else if (action == "cut") {
        if (ftruncate(fd, number) != 0)
            std::abort();
    } else if (action == "regrow") {
        std::vector<unsigned char> bytes(lseek(fd, 0, SEEK_END));
        if (pread(fd, bytes.data(), bytes.size(), 0) != (ssize_t)bytes.size() || ftruncate(fd, 0) != 0 ||
            pwrite(fd, bytes.data(), bytes.size(), 0) != (ssize_t)bytes.size())
            std::abort();
    } else {
        std::abort();
    }
    close(fd);
}

} // namespace

extern "C" ssize_t write(int fd, const void *bytes, size_t count)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const void *, size_t)>(dlsym(RTLD_NEXT, "write"));
    if (fd > 2 && count > 0)
        attack();
    return real(fd, bytes, count);
}

extern "C" ssize_t writev(int fd, const struct iovec *parts, int n)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, const struct iovec *, int)>(dlsym(RTLD_NEXT, "writev"));
    if (fd > 2 && n > 0)
        attack();
    return real(fd, parts, n);
}

extern "C" ssize_t read(int fd, void *bytes, size_t count)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(dlsym(RTLD_NEXT, "read"));
    note_read(fd);
    return real(fd, bytes, count);
}

extern "C" ssize_t pread(int fd, void *bytes, size_t count, off_t offset)
{
    static auto real = reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(dlsym(RTLD_NEXT, "pread"));
    note_read(fd);
    return real(fd, bytes, count, offset);
}

extern "C" ssize_t preadv(int fd, const struct iovec *parts, int n, off_t offset)
{
    static auto real =
        reinterpret_cast<ssize_t (*)(int, const struct iovec *, int, off_t)>(dlsym(RTLD_NEXT, "preadv"));
    note_read(fd);
    return real(fd, parts, n, offset);
}
