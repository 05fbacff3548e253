// The read-ahead across pieces. Whether the second piece is in memory is
// seen with mincore over a map that is never touched, so the map cannot fault.
// The helper thread gets host paths only: the first piece's is found by the
// calling thread, through the run-time library, and the helper changes only
// its number, since the DOS name layer is for one thread. A later piece is
// looked at before it is opened, so a pipe or a device named like a piece is
// never opened early (opening a pipe would wake its writer).
#include "format/read_ahead.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/byte_io.h"
#include "format/piece.h"
#include "platform/dos/rtl.h"

namespace {

// The helper's work, shared with the reader under lock.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t moved = PTHREAD_COND_INITIALIZER;
struct helper_state {
    uint32_t reached;    // the piece number the reader is at
    uint32_t last;       // the highest piece number the set has
    int stopping;
    int waiting;         // the helper waits for the reader to move
    // The helper's own.
    pthread_t thread;
    int running;
    char *base;          // the host path of the pieces less ".NNN"
    char *name;
    size_t room;
    uint32_t next;       // the next piece number to ask for
    uint32_t span;       // pieces kept asked for ahead of the reader
    uint64_t length;     // bytes asked for of each piece
};

struct helper_state helper;

// Non-zero when some page of the first length bytes of fd (at most its
// size) is not in memory.
int from_disk(int fd, uint64_t length)
{
    long page = sysconf(_SC_PAGESIZE);
    struct stat st;
    if (fstat(fd, &st) == 0 && (uint64_t)st.st_size < length)
        length = (uint64_t)st.st_size;
    if (page <= 0 || length == 0)
        return 0;
    void *view = mmap(nullptr, (size_t)length, PROT_READ, MAP_SHARED, fd, 0);
    if (view == MAP_FAILED)
        return 0;
    size_t pages = (size_t)((length + (uint64_t)page - 1) / (uint64_t)page);
    unsigned char *resident = static_cast<unsigned char *>(std::malloc(pages));
    int missing = 0;
    if (resident && mincore(view, (size_t)length, resident) == 0)
        for (size_t i = 0; i < pages && !missing; i++)
            missing = !(resident[i] & 1);
    std::free(resident);
    munmap(view, (size_t)length);
    return missing;
}

// Opens piece number for reading when it is there as a regular file; -1
// otherwise.
int open_piece(uint32_t number)
{
    struct stat st;
    if (!piece_name(helper.name, helper.room, helper.base, number) || stat(helper.name, &st) != 0 ||
        !S_ISREG(st.st_mode))
        return -1;
    return open(helper.name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// Asks for the head of piece number; 0 when it is not there as a file.
int ask_for(uint32_t number)
{
    int fd = open_piece(number);
    if (fd < 0)
        return 0;
    posix_fadvise(fd, 0, (off_t)helper.length, POSIX_FADV_WILLNEED);
    close(fd);
    return 1;
}

void *helper_run(void *)
{
    pthread_mutex_lock(&lock);
    for (;;) {
        if (helper.next <= helper.reached)
            helper.next = helper.reached + 1;
        if (helper.stopping)
            break;
        if (helper.next > helper.last || helper.next - helper.reached > helper.span) {
            helper.waiting = 1;
            pthread_cond_wait(&moved, &lock);
            helper.waiting = 0;
            continue;
        }
        uint32_t number = helper.next;
        pthread_mutex_unlock(&lock);
        int asked = ask_for(number);
        pthread_mutex_lock(&lock);
        if (!asked)
            break;
        helper.next = number + 1;
    }
    pthread_mutex_unlock(&lock);
    return nullptr;
}

// The host path of the first piece less its ".001": what the helper numbers.
char *host_base(const char *first)
{
    std::string host = rtl_host_read(first);
    const char suffix[] = ".001";
    size_t cut = sizeof suffix - 1;
    if (host.size() <= cut || host.compare(host.size() - cut, cut, suffix) != 0)
        return nullptr;
    host.resize(host.size() - cut);
    return strdup(host.c_str());
}

void release(void)
{
    std::free(helper.base);
    std::free(helper.name);
    helper.base = nullptr;
    helper.name = nullptr;
}

} // namespace

void read_ahead_begin(const char *first, int first_fd)
{
    read_ahead_end();
    struct stat st;
    if (fstat(first_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return;
    uint64_t size = (uint64_t)st.st_size;
    helper.length = size < READ_AHEAD_BYTES ? size : READ_AHEAD_BYTES;
    helper.base = host_base(first);
    helper.room = helper.base ? std::strlen(helper.base) + PIECE_SUFFIX_ROOM : 0;
    helper.name = helper.base ? static_cast<char *>(std::malloc(helper.room)) : nullptr;
    // The second piece tells whether the set is on disk: the first may have
    // just been read to show what it holds.
    int second = helper.name ? open_piece(2) : -1;
    int cold = second >= 0 && from_disk(second, helper.length);
    if (cold)
        posix_fadvise(second, 0, (off_t)helper.length, POSIX_FADV_WILLNEED);
    if (second >= 0)
        close(second);
    if (!cold) {
        release();
        return;
    }
    helper.span = (uint32_t)(READ_AHEAD_BYTES / helper.length);
    helper.next = 3;
    helper.reached = 1;
    helper.last = 1;
    helper.stopping = 0;
    helper.waiting = 0;
    // Signals are the reader's to take: the helper blocks them all.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    helper.running = pthread_create(&helper.thread, nullptr, helper_run, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!helper.running)
        release();
}

void read_ahead_reach(uint32_t number, uint32_t last)
{
    if (!helper.running)
        return;
    pthread_mutex_lock(&lock);
    helper.reached = number;
    helper.last = last;
    if (helper.waiting)
        pthread_cond_signal(&moved);
    pthread_mutex_unlock(&lock);
}

void read_ahead_end(void)
{
    if (!helper.running)
        return;
    pthread_mutex_lock(&lock);
    helper.stopping = 1;
    pthread_cond_signal(&moved);
    pthread_mutex_unlock(&lock);
    pthread_join(helper.thread, nullptr);
    helper.running = 0;
    release();
}
