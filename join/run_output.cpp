// The output of a join run. A regular file, or a name that does not exist
// yet, is written as a new temporary file beside it, created exclusively,
// and renamed over the name only when the last unit has been joined and the
// file closed without error, with the protection bits already on it; a
// failure, Cancel or SIGINT, SIGTERM or SIGHUP removes it, so no file under
// the final name ever looks complete when it is not, and an old file of that
// name stays whole until the rename. A FIFO, a device or a terminal is
// written as it is named.
#include "join/piece_reader.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "format/piece.h"
#include "format/stuff.h"
#include "platform/dos/rtl.h"

namespace {

// The run's output sink; join_output points at it while it is open.
struct byte_sink output_sink;

// The temporary file while there is one: its name as the run names files
// (a DOS name in the window joiner), and its host path for the signal
// handler, which can only unlink.
char *temp_name = nullptr;
char temp_host[4096];
volatile sig_atomic_t temp_live = 0;

const int caught[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction earlier[3];

void remove_temp_now(void)
{
    if (temp_live) {
        temp_live = 0;
        unlink(temp_host);
    }
}

void on_stop_signal(int signal)
{
    remove_temp_now();
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

void catch_stop_signals(void)
{
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < 3; i++)
        sigaction(caught[i], &action, &earlier[i]);
}

void release_stop_signals(void)
{
    for (int i = 0; i < 3; i++)
        sigaction(caught[i], &earlier[i], nullptr);
}

// The directory part of outputname, up to and with its last separator by
// the joiner's path rule; empty for a name in the current directory.
size_t directory_length(const char *name)
{
    return (size_t)(path_leaf(name, join_ui->path_separators) - name);
}

// Creates the temporary file beside outputname, exclusively, with the mode
// the file would get (an existing file's own permissions, else what the
// umask leaves of 0666). The descriptor, or -1 (errno).
int create_temp(const struct stat *existing)
{
    size_t dir = directory_length(outputname);
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    uint64_t seed = (uint64_t)getpid() * 2654435761u ^ (uint64_t)time(nullptr) ^ (uintptr_t)&seed;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name(outputname, dir);
        name += ".mendra-";
        for (int i = 0; i < 6; i++) {
            seed = seed * 6364136223846793005u + 1442695040888963407u;
            name += letters[(seed >> 33) % (sizeof letters - 1)];
        }
        std::string host = rtl_host_written(name.c_str());
        if (host.empty() || host.size() >= sizeof temp_host)
            return -1;
        int fd = rtl_open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        temp_name = static_cast<char *>(std::malloc(name.size() + 1));
        if (!temp_name) {
            close(fd);
            unlink(host.c_str());
            errno = ENOMEM;
            return -1;
        }
        std::memcpy(temp_name, name.c_str(), name.size() + 1);
        std::memcpy(temp_host, host.c_str(), host.size() + 1);
        if (existing)
            fchmod(fd, existing->st_mode & 07777);
        catch_stop_signals();
        temp_live = 1;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Ends the temporary file's life: renamed over outputname when keep is set
// (0 on failure, errno), else removed.
int end_temp(int keep)
{
    int kept = 1;
    if (keep) {
        kept = rtl_rename(temp_name, outputname) == 0;
        if (kept)
            temp_live = 0;
    }
    int reason = errno;
    remove_temp_now();
    release_stop_signals();
    std::free(temp_name);
    temp_name = nullptr;
    errno = reason;
    return kept;
}

} // namespace

int output_prepare(void)
{
    return sink_init(&output_sink);
}

int output_open(void)
{
    // Standard output, handed over by the program, is written as it comes.
    if (output_descriptor >= 0) {
        sink_attach(&output_sink, output_descriptor, 0);
        join_output = &output_sink;
        return 1;
    }
    struct stat st;
    int exists = rtl_stat(outputname, &st) == 0;
    int fd = -1;
    if (!exists || S_ISREG(st.st_mode)) {
        fd = create_temp(exists ? &st : nullptr);
        // A directory the user may not write to can still hold a file he
        // may: that one is written in place, as it always was.
        if (fd < 0 && exists && (errno == EACCES || errno == EPERM))
            fd = rtl_open(outputname, O_WRONLY | O_TRUNC, 0666);
    } else {
        fd = rtl_open(outputname, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    }
    if (fd < 0)
        return 0;
    sink_attach(&output_sink, fd, 1);
    join_output = &output_sink;
    return 1;
}

int output_is_new(void)
{
    return temp_name != nullptr;
}

void output_open_nowhere(void (*on_block)(void *context, const uint8_t *bytes, uint32_t count), void *context)
{
    sink_attach(&output_sink, -1, 0);
    output_sink.on_block = on_block;
    output_sink.context = context;
    join_output = &output_sink;
}

int output_finish(int complete)
{
    int done = 1;
    if (join_output) {
        int file = join_output->fd >= 0 && output_descriptor < 0;
        done = sink_detach(join_output);
        join_output = nullptr;
        if (!done)
            join_ui->report("Output error: %s\n", std::strerror(errno));
        // Only a whole file this join wrote gets the bits: a cancelled join
        // is no whole file.
        if (done && complete && file) {
            const char *name = temp_name ? temp_name : outputname;
            if (keep_time)
                settime(name, secs);
            setbits(name, join_bits, secs);
        }
        if (temp_name && !end_temp(done && complete)) {
            join_ui->report("Output error: %s\n", std::strerror(errno));
            done = 0;
        }
    }
    output_sink.on_block = nullptr;
    output_sink.context = nullptr;
    sink_free(&output_sink);
    return done;
}

void output_abandon(void)
{
    remove_temp_now();
}
