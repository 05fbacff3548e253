// kerfa: the command-line splitter. "kerfa filename destname chunksize [/P]"
// cuts filename into pieces destname.001, destname.002, ... of at most
// chunksize bytes each, pausing before each piece with /P so that the user
// can change disks. All text goes to standard output.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "format/options.h"
#include "format/piece.h"
#include "format/sizes.h"
#include "format/stuff.h"
#include "split/split_core.h"
#include "split/split_recovery.h"
#include "platform/dos/rtl.h"

namespace {

int console_disk_prompt(int32_t piece_number, const char *piece_name)
{
    (void)piece_number;
    return user_pause(1, piece_name);
}

void end_program(int status)
{
    std::exit(status);
}

const struct split_ui console_ui = {
    console_report,
    "File not found\n",
    1, // the console splitter announces the size and the piece count
    0, // and reports read and write failures by number
    console_disk_prompt,
    nullptr,
    nullptr,
    end_program,
};

// The piece-file size: the size reader's, held within the 32-bit range at its
// ends rather than wrapped. 0 when the text is no size; its message printed.
int read_size(const char *text, int32_t *size)
{
    int64_t value;
    if (!read_size_text(text, &value)) {
        std::printf("Chunksize \"%s\" is not a size.\n" SIZE_FORMS_TEXT, text);
        return 0;
    }
    *size = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32_t)value;
    return 1;
}

void print_info(void)
{
    std::printf("Kerfa lets you split files into smaller pieces,\nthat will allow you to move large files from computer\n"
                "to computer on floppy disk.\n\nThe maximum size of a file on an MSDOS 720K 3.5\" disk\n"
                "is 730,100 bytes. The maximum size of a file on an Amiga\n880K 3.5\" disk is 843,752 bytes.\n"
                "REMEMBER: MSDOS files names are limited to 8 characters\na dot, then 3 more characters. If you intend to move kerfa\n"
                "files to an MSDOS machine you should make sure that the\nbase name is only 8 characters.\n\n"
                "Kerfa is made by the kerfa project and may be copied freely.\n\n");
}

void print_usage(void)
{
    std::printf("Usage: Kerfa filename destname chunksize /P\n");
    std::printf("'filename' is the file you wish to split.\n'destname' is the name you wish to call the pieces.\n"
                "           Output files will be named \"destname.nnn\"\n           where nnn is a 3 digit number.\n"
                "           For greatest compatibility, make destname\n           8 or fewer alphanumeric characters.\n"
                "'chunksize' is the maximum size, in bytes, of each chunk.\n");
    std::printf(SIZE_FORMS_TEXT);
    std::printf("the /P switch makes kerfa pause between writing each\n");
    std::printf("piece - this lets you output directly to floppy disk.\n\n");
    print_info();
}

const char *recovery_text = nullptr;

const struct option_row kerfa_rows[] = {
    {"name", 0, "NAME", "store NAME in the pieces as the file's name (none for - without it)", nullptr, &stored_name},
    {"recovery", 0, "N", "also write N recovery files DESTNAME.r01, ..., which rebuild any N lost pieces", nullptr,
     &recovery_text},
    {},
};

const struct program_options kerfa_options = {
    "kerfa",
    "Usage: kerfa [OPTION]... FILENAME DESTNAME CHUNKSIZE [/P]\n"
    "Cut FILENAME into the pieces DESTNAME.001, DESTNAME.002, ..., each a file\n"
    "of at most CHUNKSIZE bytes. /P (or /p) pauses before every piece, so that\n"
    "you can change disks. A FILENAME of - is standard input, read to its end\n"
    "(a file named - is ./-).\n",
    kerfa_rows,
    SIZE_FORMS_TEXT "Exit status: 0 after a complete set (and its recovery files), 20 on any failure.\n",
};

} // namespace

int main(int argc, char **argv)
{
    rtl_open_standard_streams();
    fh = {};
    int status;
    if (!parse_options(&argc, argv, &kerfa_options, &status))
        return status;
    if (argc < 4 || argc > 5) {
        print_usage();
        return 20;
    }
    filename = argv[1];
    destname = argv[2];
    from_pipe = std::strcmp(filename, "-") == 0;
    // A pipe without --name stores no name: a joiner then asks for one.
    if (from_pipe && !stored_name)
        stored_name = "";
    if (recovery_text && !read_recovery_count(recovery_text, &recovery_count)) {
        std::printf(RECOVERY_COUNT_TEXT, recovery_text);
        return 20;
    }
    int32_t size;
    if (!read_size(argv[3], &size))
        return 20;
    int64_t data = piece_data_size(size, std::strlen(stored_name ? stored_name : filename), 0);
    if (data < 1) {
        std::printf("Chunksize is too small\n");
        print_usage();
        return 20;
    }
    chunksize = (int32_t)data;
    if (argc == 5 && strcasecmp(argv[4], "/P") == 0)
        pause_each = 1;
    // Standard input carries the data: the prompts are answered on the terminal.
    if (from_pipe && pause_each && !console_answers_from_terminal()) {
        std::printf("The /P prompts need a terminal, as standard input carries the data\n");
        return 20;
    }

    split_ui = &console_ui;
    if (!recovery_possible())
        return 20;
    start_split_recovery();
    // A split that stopped inside the piece loop left an incomplete set.
    int good = doit() && write_split_recovery();
    drop_split_recovery();
    return good ? 0 : 20;
}
