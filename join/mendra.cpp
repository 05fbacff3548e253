// The console joiner's settings for the join run: texts printed to standard
// output, the support module's disk prompt for a missing piece, and output
// names settled through the console dialogues.
#include "join/mendra.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "format/piece.h"
#include "format/stuff.h"
#include "platform/dos/rtl.h"
#include "join/piece_reader.h"

namespace {

int console_disk_prompt(const char *piece_name)
{
    return user_pause(0, piece_name);
}

// The first piece's stored name: legal, free and confirmed. It is opened
// only at the first BODY chunk, so a piece that fails before leaves no file.
int console_take_name(char *name)
{
    outputname = name;
    if ((!name || check_name(name)) && !get_name())
        return 0;
    if (!duplicate_name())
        return 0;
    return entered || name_ok();
}

// The first data: the output named so far is opened, or, when the first
// piece brought no NAME chunk and no name was given, the user names it now.
int console_open_output(void)
{
    if (!outputname) {
        if (first_chunk)
            std::printf("BODY chunk appears before NAME chunk\n");
        if (!get_name())
            return 0;
    }
    return open_output_file();
}

// The pieces' folder on a removable medium: there a missing piece may be on
// another disk, and is asked for before it is rebuilt.
int console_pieces_removable(const char *base)
{
    std::string folder(base, (size_t)(path_leaf(base, "/") - base));
    struct stat st;
    return stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && rtl_device_removable(st.st_dev);
}

} // namespace

const struct join_ui console_ui = {
    console_report,
    "Could not open file '%s' for input\n",
    "This is NOT the first chunk\n",
    "Bad CHKS chunk - corrupt file.\n",
    "Bad EOF chunk - ignored.\n",
    "Skipping unknownd chunk '%c%c%c%c' length of %ld bytes\n",
    0, // a later piece may carry unit number 0 anywhere, whatever the count
    console_disk_prompt,
    nullptr, // an output named on the command line is replaced without a question
    console_take_name,
    console_open_output,
    nullptr,
    nullptr,
    nullptr, // a failed unit ends the join
    "/",     // host paths
    0,       // matched byte for byte
    console_report,
    console_pieces_removable,
};

int open_output_file(void)
{
    while (!output_open()) {
        std::printf("Could not open output file \"%s\"\n", outputname);
        if (!get_name())
            return 0;
    }
    return 1;
}

int join_units(void)
{
    entered = 0;
    int status = join_run(&console_ui, base_name);
    std::free(outputname);
    outputname = nullptr;
    return status;
}
