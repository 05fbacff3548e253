// The read-ahead across pieces: pieces of a set on disk are asked for ahead
// of the reader and no further than the set goes; a missing piece, or a
// name that is no file, ends it before anything behind it is opened; a set
// in memory is left alone. What the helper opened is seen with inotify, which
// records every open as it happens; what it asked for, with mincore.
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "format/read_ahead.h"
#include "tests/format/test_files.h"

namespace {

using test_files::temp_dir;

constexpr size_t PIECE_BYTES = 256 * 1024;

std::string piece(const temp_dir &dir, int number)
{
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", number);
    return (dir / ("p" + std::string(suffix))).string();
}

// Non-zero when every page of the file is in memory.
int resident(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 0;
    void *view = mmap(nullptr, PIECE_BYTES, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED)
        return 0;
    unsigned char pages[PIECE_BYTES / 4096];
    int all = mincore(view, PIECE_BYTES, pages) == 0;
    for (size_t i = 0; all && i < sizeof pages; i++)
        all = pages[i] & 1;
    munmap(view, PIECE_BYTES);
    return all;
}

// Writes the piece to disk and out of memory; 0 when the file system keeps
// it in memory all the same (a tmpfs), where nothing is ever read from disk.
int on_disk(const std::string &path, unsigned seed)
{
    test_files::write_file(path, test_files::noise(PIECE_BYTES, seed));
    int fd = open(path.c_str(), O_RDONLY);
    int dropped = fd >= 0 && fsync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    if (fd >= 0)
        close(fd);
    return dropped && !resident(path);
}

// Waits until the piece is in memory; a generous bound turns a read-ahead
// that never comes into a failure instead of a hang.
void wait_resident(const std::string &path)
{
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!resident(path)) {
        ASSERT_LT(std::chrono::steady_clock::now(), give_up) << path << " was never read ahead";
        std::this_thread::yield();
    }
}

// The names of the files opened in a directory since the watch began.
class opens {
public:
    explicit opens(const temp_dir &dir)
    {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(fd_, 0);
        EXPECT_GE(inotify_add_watch(fd_, dir.path().c_str(), IN_OPEN), 0);
    }
    ~opens() { close(fd_); }
    std::set<std::string> names()
    {
        std::set<std::string> seen;
        alignas(struct inotify_event) char events[8192];
        ssize_t got;
        while ((got = read(fd_, events, sizeof events)) > 0)
            for (char *at = events; at < events + got;) {
                auto *event = reinterpret_cast<struct inotify_event *>(at);
                if (event->len)
                    seen.insert(event->name);
                at += sizeof *event + event->len;
            }
        return seen;
    }

private:
    int fd_;
};

// Starts the read-ahead at the first piece as a join does; the descriptor
// stays open until the read-ahead is ended.
int begin(const temp_dir &dir)
{
    int fd = open(piece(dir, 1).c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    read_ahead_begin(piece(dir, 1).c_str(), fd);
    return fd;
}

TEST(ReadAhead, AsksForTheNextPiecesOfASetOnDiskUpToItsLast)
{
    temp_dir dir;
    // The first piece in memory, as after a window joiner has shown what it
    // holds; the rest on disk.
    test_files::write_file(piece(dir, 1), test_files::noise(PIECE_BYTES, 1));
    for (int n = 2; n <= 6; n++)
        if (!on_disk(piece(dir, n), n))
            GTEST_SKIP() << "this file system keeps files in memory";
    opens watch(dir);
    int first = begin(dir);
    read_ahead_reach(1, 4);
    for (int n = 2; n <= 4; n++)
        wait_resident(piece(dir, n));
    read_ahead_end();
    close(first);
    std::set<std::string> seen = watch.names();
    EXPECT_EQ(0u, seen.count("p.005"));
    EXPECT_EQ(0u, seen.count("p.006"));
    EXPECT_FALSE(resident(piece(dir, 5)));
}

TEST(ReadAhead, EndsAtAPieceThatIsNotAFile)
{
    struct {
        const char *name;
        int (*make)(const char *path);
    } cases[] = {
        {"missing", [](const char *) { return 0; }},
        {"a pipe", [](const char *path) { return mkfifo(path, 0600); }},
        {"a directory", [](const char *path) { return mkdir(path, 0700); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        if (!on_disk(piece(dir, 1), 1) || !on_disk(piece(dir, 2), 2) || !on_disk(piece(dir, 4), 4))
            GTEST_SKIP() << "this file system keeps files in memory";
        ASSERT_EQ(0, c.make(piece(dir, 3).c_str()));
        opens watch(dir);
        int first = begin(dir);
        read_ahead_reach(1, 4);
        wait_resident(piece(dir, 2));
        read_ahead_end();
        close(first);
        std::set<std::string> seen = watch.names();
        // Opening a pipe would wake a writer waiting for the reader.
        EXPECT_EQ(0u, seen.count("p.003"));
        EXPECT_EQ(0u, seen.count("p.004"));
    }
}

TEST(ReadAhead, LeavesASetInMemoryAlone)
{
    temp_dir dir;
    // Whether the first piece is in memory does not count: a window joiner
    // has read it to show what it holds.
    on_disk(piece(dir, 1), 1);
    for (int n = 2; n <= 3; n++)
        test_files::write_file(piece(dir, n), test_files::noise(PIECE_BYTES, n));
    opens watch(dir);
    int first = begin(dir);
    read_ahead_reach(1, 3);
    read_ahead_end();
    close(first);
    // The second piece is looked at; the third would be asked for.
    EXPECT_EQ(0u, watch.names().count("p.003"));
}

} // namespace
