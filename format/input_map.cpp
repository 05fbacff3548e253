// The sliding map of an input file. The window is mapped afresh whenever the
// reader passes its end, and the old one is unmapped first, so at most one
// window's pages count against the program. A bus error while a view is
// summed means the file lost the pages beneath it; the handler jumps back to
// the sum, which fails. Any other bus error gets the disposition it had.
#include "format/input_map.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/stuff.h"

namespace {

// The bounds of a window: below the least the mapping calls would cost more
// than the memory they save, beyond the most they save no more.
constexpr uint32_t MAP_LEAST = 256 * 1024;
constexpr uint32_t MAP_MOST = 1024 * 1024;

sigjmp_buf fault_return;
volatile sig_atomic_t summing = 0;
struct sigaction earlier;
int guard_set = 0;

void on_bus_error(int signal, siginfo_t *, void *)
{
    if (summing) {
        summing = 0;
        siglongjmp(fault_return, 1);
    }
    sigaction(SIGBUS, &earlier, nullptr);
    raise(signal);
}

void unmap(struct input_map *map)
{
    if (map->window)
        munmap(map->window, map->length);
    map->window = nullptr;
    map->start = 0;
    map->length = 0;
}

int map_holds(const struct input_map *map, uint64_t position, uint64_t end)
{
    return map->window && position >= map->start && end <= map->start + map->length;
}

} // namespace

int map_open(struct input_map *map, int fd, uint64_t size, uint32_t run)
{
    map->fd = fd;
    map->size = size;
    map->most = run < MAP_VIEW ? run : MAP_VIEW;
    map->reach = run < MAP_LEAST ? MAP_LEAST : run > MAP_MOST ? MAP_MOST : run;
    map->window = nullptr;
    map->start = 0;
    map->length = 0;
    struct stat status;
    if (size == 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || std::getenv(NO_MAP_SEAM))
        return 0;
    if (!guard_set) {
        struct sigaction action = {};
        action.sa_sigaction = on_bus_error;
        // Not blocked while handled: the jump out of the handler then leaves
        // the signal mask as it was, and sigsetjmp need not save it.
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGBUS, &action, &earlier) != 0)
            return 0;
        guard_set = 1;
    }
    // A file system that cannot map says so at the first window.
    if (!map_view(map, 0, size < map->most ? (uint32_t)size : map->most)) {
        map_close(map);
        return 0;
    }
    return 1;
}

const uint8_t *map_view(struct input_map *map, uint64_t position, uint32_t count)
{
    if (count > map->most || position + count > map->size)
        return nullptr;
    if (!map_holds(map, position, position + count)) {
        unmap(map);
        uint64_t page = (uint64_t)sysconf(_SC_PAGESIZE);
        uint64_t start = position & ~(page - 1);
        // Room for the page below the view's first byte as well as the view.
        uint64_t longest = (uint64_t)map->reach + page;
        uint64_t length = map->size - start < longest ? map->size - start : longest;
        // Not populated up front: that reads the window at once, with no
        // readahead beyond it, where the faults of the sum read ahead.
        void *window = mmap(nullptr, length, PROT_READ, MAP_SHARED, map->fd, (off_t)start);
        if (window == MAP_FAILED)
            return nullptr;
        map->window = static_cast<uint8_t *>(window);
        map->start = start;
        map->length = (uint32_t)length;
    }
    return map->window + (position - map->start);
}

int map_sum(const uint8_t *bytes, uint32_t count, uint32_t *sum)
{
    if (sigsetjmp(fault_return, 0))
        return 0;
    summing = 1;
    uint32_t part = sumof(bytes, count);
    summing = 0;
    *sum += part;
    return 1;
}

void map_close(struct input_map *map)
{
    unmap(map);
    if (guard_set) {
        sigaction(SIGBUS, &earlier, nullptr);
        guard_set = 0;
    }
}
