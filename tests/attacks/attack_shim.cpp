// A shim for the attack tests, loaded with LD_PRELOAD into a program under
// test: at the program's first write of data to a file that is no standard
// stream, it changes a file the program reads, as another process could do
// at that moment, and then lets the write go on. KERFA_ATTACK says how (unset
// or empty: not at all):
//   flip:PATH:OFFSET  toggles the byte at OFFSET (the file keeps its size)
//   cut:PATH:SIZE     truncates the file to SIZE bytes
//   regrow:PATH       empties the file and writes the same bytes back
//   term              sends the program SIGTERM, as a user stopping it
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fired = 0;

void attack(void)
{
    const char *spec = std::getenv("KERFA_ATTACK");
    if (fired || !spec || !*spec)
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
