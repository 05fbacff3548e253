// mendra: the command-line joiner. "mendra basename [outputname]" rebuilds a
// file from the pieces basename.001, basename.002, ..., checking each, into
// outputname or, without it, into the name stored in the first piece, which
// the user confirms. All text goes to standard output; answers come from
// standard input.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/options.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "join/mendra.h"
#include "join/piece_reader.h"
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

const struct program_options mendra_options = {
    "mendra",
    "Usage: mendra [OPTION]... BASENAME [OUTPUTNAME]\n"
    "Rebuild a file from the pieces BASENAME.001, BASENAME.002, ..., checking\n"
    "every piece, into OUTPUTNAME or, without it, into the name the first piece\n"
    "holds once you confirm it.\n",
    nullptr,
    "Exit status: 0 after a clean join, 5 after a join that warned, 20 on any\n"
    "failure.\n",
};

} // namespace

int main(int argc, char **argv)
{
    rtl_open_standard_streams();
    if (argc > 0)
        myname = argv[0];
    int status;
    if (!parse_options(&argc, argv, &mendra_options, &status))
        return status;
    if (!get_buffers(65536)) {
        std::printf("Out of memory\n");
        return 20;
    }
    if (argc < 2 || argc > 3) {
        print_usage();
        return 20;
    }
    base_name = argv[1];
    if (long limit = piece_name_too_long(base_name, 1)) {
        std::printf(PIECE_NAME_TOO_LONG_TEXT, base_name, 1lu, limit);
        return 20;
    }
    if (argc == 3) {
        outputname = static_cast<char *>(std::malloc(std::strlen(argv[2]) + 1));
        if (!outputname) {
            std::printf("Out of memory\n");
            return 20;
        }
        std::strcpy(outputname, argv[2]);
    }

    status = join_units();
    free_buffers();
    return status;
}
