// The floors the splitter and the joiner are measured against: read every
// byte once, sum it with the programs' own checksum, write it once. The
// one-file floor copies one file to another; the floors of pieces also pay
// for the files a split creates and a join opens, one per piece, which no
// byte path can avoid. bench/speed.py builds it and times it beside them.
//
//   read_sum_write INPUT OUTPUT
//   read_sum_write --pieces SIZE INPUT BASE     writes BASE.000001, BASE.000002, ...
//   read_sum_write --join OUTPUT PIECE...       reads the pieces in turn into OUTPUT
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "format/stuff.h"

// The block of a plain reader here: large enough that system calls cost
// nothing beside the copies.
static const size_t block = 128 * 1024;

static uint8_t *buffer;
static uint32_t sum;

static int fault(const char *what)
{
    std::fprintf(stderr, "read_sum_write: %s: %s\n", what, std::strerror(errno));
    return 0;
}

static int write_all(int out, const uint8_t *bytes, size_t count, const char *name)
{
    while (count > 0) {
        ssize_t put = write(out, bytes, count);
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return fault(name);
        }
        bytes += put;
        count -= (size_t)put;
    }
    return 1;
}

// Reads `in` to its end, summing every block and writing it to `out`.
static int copy_summed(int in, const char *in_name, int out, const char *out_name)
{
    for (;;) {
        ssize_t got = read(in, buffer, block);
        if (got == 0)
            return 1;
        if (got < 0)
            return fault(in_name);
        sum += sumof(buffer, (uint32_t)got);
        if (!write_all(out, buffer, (size_t)got, out_name))
            return 0;
    }
}

static int one_file(const char *input, const char *output)
{
    int in = open(input, O_RDONLY);
    if (in < 0)
        return fault(input);
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0)
        return fault(output);
    if (!copy_summed(in, input, out, output))
        return 0;
    close(in);
    return close(out) == 0 ? 1 : fault(output);
}

// The split's floor: every piece a new file, created exclusively as the
// splitter creates its pieces, filled to `size` bytes and closed.
static int pieces(uint64_t size, const char *input, const char *base)
{
    int in = open(input, O_RDONLY);
    if (in < 0)
        return fault(input);
    char name[4096];
    uint64_t number = 0, left = 0;
    int out = -1;
    for (;;) {
        ssize_t got = read(in, buffer, block);
        if (got == 0)
            break;
        if (got < 0)
            return fault(input);
        sum += sumof(buffer, (uint32_t)got);
        for (size_t at = 0; at < (size_t)got;) {
            if (left == 0) {
                if (out >= 0 && close(out) != 0)
                    return fault(name);
                number++;
                int length = std::snprintf(name, sizeof name, "%s.%06" PRIu64, base, number);
                if (length < 0 || (size_t)length >= sizeof name) {
                    errno = ENAMETOOLONG;
                    return fault(base);
                }
                out = open(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
                if (out < 0)
                    return fault(name);
                left = size;
            }
            size_t count = (size_t)got - at;
            if (count > left)
                count = (size_t)left;
            if (!write_all(out, buffer + at, count, name))
                return 0;
            at += count;
            left -= count;
        }
    }
    close(in);
    return out < 0 || close(out) == 0 ? 1 : fault(name);
}

// The join's floor: every piece opened in turn, read to its end and closed.
static int join(const char *output, char **names, int count)
{
    int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0)
        return fault(output);
    for (int i = 0; i < count; i++) {
        int in = open(names[i], O_RDONLY);
        if (in < 0)
            return fault(names[i]);
        if (!copy_summed(in, names[i], out, output))
            return 0;
        close(in);
    }
    return close(out) == 0 ? 1 : fault(output);
}

int main(int argc, char **argv)
{
    int usage = 0, done = 0;
    char *end = nullptr;
    buffer = static_cast<uint8_t *>(std::malloc(block));
    if (buffer == nullptr) {
        fault("buffer");
        return 1;
    }
    if (argc == 3 && argv[1][0] != '-') {
        done = one_file(argv[1], argv[2]);
    } else if (argc == 5 && std::strcmp(argv[1], "--pieces") == 0) {
        errno = 0;
        unsigned long long size = std::strtoull(argv[2], &end, 10);
        if (errno != 0 || *end != '\0' || size == 0 || argv[2][0] == '-')
            usage = 1;
        else
            done = pieces(size, argv[3], argv[4]);
    } else if (argc >= 4 && std::strcmp(argv[1], "--join") == 0) {
        done = join(argv[2], argv + 3, argc - 3);
    } else {
        usage = 1;
    }
    if (usage) {
        std::fprintf(stderr, "usage: read_sum_write INPUT OUTPUT\n"
                             "       read_sum_write --pieces SIZE INPUT BASE\n"
                             "       read_sum_write --join OUTPUT PIECE...\n");
        return 2;
    }
    if (!done)
        return 1;
    std::printf("%u\n", sum);
    return 0;
}
