// mendra: the command-line joiner. "mendra basename [outputname]" rebuilds a
// file from the pieces basename.001, basename.002, ..., checking each, into
// outputname or, without it, into the name stored in the first piece, which
// the user confirms. All text goes to standard output; answers come from
// standard input.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "format/options.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "join/mendra.h"
#include "join/piece_reader.h"
#include "join/recovery_repair.h"
#include "platform/dos/rtl.h"

// The version tag that version-listing tools find in the program file.
const char *vers = "$VER: mendra " KERFA_VERSION " (" KERFA_VERSION_DATE ") puts kerfa pieces back together";

namespace {

const char *myname = "mendra";

void print_info(void)
{
    std::printf("\nThis program puts the pieces back together.\n");
    std::printf("Run the program \"kerfa\" for more information.\n");
    std::printf("Mendra is made by the kerfa project and may be copied freely.\n\n");
}

void print_usage(void)
{
    print_info();
    std::printf("Usage: %s basename [outputname]\n", myname);
}

int test_wanted = 0;
int list_wanted = 0;
int json_wanted = 0;
int repair_wanted = 0;
const struct option_row mendra_rows[] = {
    {"test", 0, nullptr, "read every piece as a join would, write nothing, name every problem", &test_wanted,
     nullptr},
    {"list", 0, nullptr, "show the pieces' headers and the set they describe, reading no data", &list_wanted,
     nullptr},
    {"json", 0, nullptr, "with --test or --list: one JSON document on standard output", &json_wanted, nullptr},
    {"repair", 0, nullptr, "write the missing and damaged pieces and recovery files anew from the recovery files",
     &repair_wanted, nullptr},
    {"keep-time", 0, nullptr, "give the joined file the time stamp the pieces carry", &keep_time, nullptr},
    {},
};

const struct program_options mendra_options = {
    "mendra",
    "Usage: mendra [OPTION]... BASENAME [OUTPUTNAME]\n"
    "       mendra --test|--list [--json] BASENAME\n"
    "       mendra --repair BASENAME\n"
    "Rebuild a file from the pieces BASENAME.001, BASENAME.002, ..., checking\n"
    "every piece, into OUTPUTNAME or, without it, into the name the first piece\n"
    "holds once you confirm it, rebuilding lost or damaged pieces from the\n"
    "recovery files BASENAME.r01, ... when they are there. --test and --list\n"
    "write nothing; --repair rewrites the set's lost pieces. An OUTPUTNAME\n"
    "of - is standard output, with every message on standard error (a file\n"
    "named - is ./-).\n",
    mendra_rows,
    "Exit status: 0 after a clean join, 5 after a join that warned, 20 on any\n"
    "failure. --test: 0 when the set is whole and every check passed, 5 when\n"
    "only warnings were given or the recovery files rebuild it, 20 when a piece\n"
    "is missing or failed that they cannot rebuild. --list: 0 when every piece\n"
    "is there and fits the set, 20 otherwise. --repair: 0 when the set is whole\n"
    "(again), 20 otherwise.\n",
};

// The test, the list and the repair take the base name alone.
int inspect_arguments_ok(int argc)
{
    if (test_wanted + list_wanted + repair_wanted > 1) {
        std::printf("%s: --test, --list and --repair cannot be given together\n", myname);
        return 0;
    }
    if (repair_wanted && (json_wanted || argc != 2)) {
        std::printf("Usage: %s --repair basename\n", myname);
        return 0;
    }
    if (json_wanted && !test_wanted && !list_wanted) {
        std::printf("%s: --json goes with --test or --list\n", myname);
        return 0;
    }
    if ((test_wanted || list_wanted) && argc != 2) {
        std::printf("Usage: %s --test|--list [--json] basename\n", myname);
        return 0;
    }
    return 1;
}

// "mendra BASE -": the data goes to standard output, and so nothing else
// may: every message goes to standard error instead. A reader that closes
// the pipe makes the next write fail (EPIPE), which ends the join as any
// failed write does, with status 20.
void output_to_standard_output(void)
{
    std::fflush(stdout);
    // Closed at the start, it stands for nowhere: no data can reach anyone.
    if (rtl_standard_output_closed())
        errno = EBADF;
    else
        output_descriptor = dup(1);
    if (output_descriptor < 0 || dup2(2, 1) != 1) {
        std::fprintf(stderr, "Output error: %s\n", std::strerror(errno));
        std::exit(20);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

int main(int argc, char **argv)
{
    rtl_open_standard_streams();
    if (argc > 0)
        myname = argv[0];
    int status;
    if (!parse_options(&argc, argv, &mendra_options, &status))
        return status;
    // From here on a JSON document alone goes to standard output.
    if (json_wanted && (test_wanted || list_wanted) && !start_json_document())
        return 20;
    if (!get_buffers(65536)) {
        std::printf("Out of memory\n");
        return 20;
    }
    if (!inspect_arguments_ok(argc))
        return 20;
    if (argc < 2 || argc > 3) {
        print_usage();
        return 20;
    }
    base_name = argv[1];
    if (long limit = piece_name_too_long(base_name, 1)) {
        std::printf(PIECE_NAME_TOO_LONG_TEXT, base_name, 1lu, limit);
        return 20;
    }
    if (repair_wanted) {
        free_buffers();
        return repair_set(base_name);
    }
    if (list_wanted || test_wanted) {
        status = list_wanted ? list_units(json_wanted) : test_units(json_wanted);
        free_buffers();
        return status;
    }
    if (argc == 3) {
        outputname = static_cast<char *>(std::malloc(std::strlen(argv[2]) + 1));
        if (!outputname) {
            std::printf("Out of memory\n");
            return 20;
        }
        std::strcpy(outputname, argv[2]);
    }

    if (argc == 3 && std::strcmp(argv[2], "-") == 0)
        output_to_standard_output();
    status = join_units();
    free_buffers();
    return status;
}
