// The floor the splitter and the joiner are measured against: read every
// byte of a file once, sum it with the programs' own checksum, write it once
// to another file. bench/speed.py builds it and times it beside them.
//
//   read_sum_write INPUT OUTPUT
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "format/stuff.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: read_sum_write INPUT OUTPUT\n");
        return 2;
    }
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "read_sum_write: %s\n", std::strerror(errno));
        return 1;
    }
    // The block of a plain reader here: large enough that system calls cost
    // nothing beside the copies.
    const size_t block = 128 * 1024;
    auto *buffer = static_cast<uint8_t *>(std::malloc(block));
    uint32_t sum = 0;
    for (;;) {
        ssize_t got = read(in, buffer, block);
        if (got == 0)
            break;
        if (got > 0)
            sum += sumof(buffer, (uint32_t)got);
        if (got < 0 || write(out, buffer, (size_t)got) != got) {
            std::fprintf(stderr, "read_sum_write: %s\n", std::strerror(errno));
            return 1;
        }
    }
    std::printf("%u\n", sum);
    return close(out) == 0 ? 0 : 1;
}
