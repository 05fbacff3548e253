// libFuzzer target of the join run and the piece check. An input is the
// pieces of a set, cut apart at SEPARATOR (up to four pieces, written as
// base.001, base.002, ...). The console joiner joins them with standard input
// at its end, once into an output named on the command line and once with the
// name to come from the first piece, then tests and lists them (mendra --test,
// --list); the window joiner's engine joins them
// from the chosen piece base.002 into an output that exists already, and tests
// the set from it (its result box formatted); and the
// window joiner's piece check looks at the first and the second piece; and
// each file is read as a recovery file, with and without its check. Any
// crash, hang or leak is a fault.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/recovery.h"
#include "format/stuff.h"
#include "join/mendra.h"
#include "join/piece_reader.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

namespace {

const char SEPARATOR[] = "\n--piece--\n";
constexpr size_t SEPARATOR_LENGTH = sizeof SEPARATOR - 1;
constexpr int MAX_PIECES = 4;

char work_dir[] = "/tmp/mendra-fuzz-XXXXXX";

void piece_file(int number, char *name)
{
    std::snprintf(name, 16, "base.%03d", number);
}

void remove_scratch(void)
{
    char name[16];
    for (int number = 1; number <= MAX_PIECES; number++) {
        piece_file(number, name);
        unlink(name);
    }
    unlink("joined");
    if (chdir("/") == 0)
        rmdir(work_dir);
}

// Writes the pieces; answers how many there are.
int write_pieces(const uint8_t *data, size_t size)
{
    std::string bytes(reinterpret_cast<const char *>(data), size);
    size_t start = 0;
    int number = 0;
    while (number < MAX_PIECES) {
        size_t end = number + 1 < MAX_PIECES ? bytes.find(SEPARATOR, start) : std::string::npos;
        if (end == std::string::npos)
            end = bytes.size();
        char name[16];
        piece_file(++number, name);
        FILE *file = std::fopen(name, "wb");
        if (!file)
            std::abort();
        std::fwrite(bytes.data() + start, 1, end - start, file);
        std::fclose(file);
        if (end == bytes.size())
            break;
        start = end + SEPARATOR_LENGTH;
    }
    return number;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Every question meets the end of input, and the reports go nowhere.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout))
        std::abort();
    if (!mkdtemp(work_dir) || chdir(work_dir) != 0)
        std::abort();
    std::atexit(remove_scratch);
    base_name = "base";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int pieces = write_pieces(data, size);
    // The console joiner keeps its buffer for its runs; the window joiner
    // takes and releases its own.
    if (!get_buffers(65536))
        std::abort();
    for (int named = 0; named < 2; named++) {
        if (named) {
            outputname = static_cast<char *>(std::malloc(sizeof "joined"));
            std::strcpy(outputname, "joined");
        }
        join_units();
        // Every run starts without an output file.
        unlink("joined");
    }
    // The test reads on past every failed piece; the listing reads headers only.
    test_units(0);
    list_units(0);
    free_buffers();
    // The window joiner asks before it replaces an existing output.
    if (FILE *old = std::fopen("joined", "wb"))
        std::fclose(old);
    join_file("base.002", "joined");
    unlink("joined");
    test_file("base.002", "");
    for (const char *chosen : {"base.001", "base.002"}) {
        info_name[0] = 0;
        get_piece_info(chosen);
    }
    char name[16];
    for (int number = 1; number <= pieces; number++) {
        piece_file(number, name);
        for (int check = 0; check < 2; check++) {
            struct byte_source input;
            if (source_open(&input, name)) {
                struct recovery_file file;
                read_recovery(&input, check, &file);
                recovery_file_free(&file);
                source_close(&input);
            }
        }
        unlink(name);
    }
    return 0;
}
