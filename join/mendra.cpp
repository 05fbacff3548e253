// The console joiner's settings for the piece reader and its unit loop: texts
// printed to standard output, the support module's disk prompt for a missing
// piece, and output names settled through the console dialogues.
#include "join/mendra.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/stuff.h"
#include "join/piece_reader.h"

namespace {

int console_disk_prompt(const char *piece_name)
{
    return user_pause(0, piece_name);
}

// The first piece's stored name: legal, free and confirmed before it is opened.
int console_take_name(char *name)
{
    outputname = name;
    if ((!name || check_name(name)) && !get_name())
        return 0;
    if (!duplicate_name())
        return 0;
    if (!entered && !name_ok())
        return 0;
    return open_output_file();
}

// Data before any name: the first piece brought no NAME chunk and no name was
// given, so the user names the output now, in whichever piece this happens.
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

const struct join_ui console_ui = {
    console_report,
    "Could not open file '%s' for input\n",
    "This is NOT the first chunk\n",
    "Bad CHKS chunk - corrupt file.\n",
    "Bad EOF chunk - ignored.\n",
    "Skipping unknownd chunk '%c%c%c%c' length of %ld bytes\n",
    1, // a later piece may carry unit number 0 anywhere
    0, // and the unit numbers are examined whatever the count
    console_disk_prompt,
    console_take_name,
    console_open_output,
    nullptr,
};

} // namespace

int open_output_file(void)
{
    while (!(output = fileopen(outputname, 1))) {
        std::printf("Could not open output file \"%s\"\n", outputname);
        if (!get_name())
            return 0;
    }
    return 1;
}

int mendra(int32_t unit)
{
    return read_piece(unit);
}

int join_units(void)
{
    join_ui = &console_ui;
    output = nullptr;
    entered = 0;
    endoffile = 0;
    count = 1;
    first_chunk = 1;

    if (outputname) {
        // Opening it would truncate the data about to be joined.
        if (refuse_piece_name()) {
            std::free(outputname);
            outputname = nullptr;
            return 20;
        }
        if (!open_output_file()) {
            std::free(outputname);
            outputname = nullptr;
            return 0;
        }
    }

    int joined = 1;
    for (uint32_t unit = 0; unit < count && !endoffile; unit++) {
        joined = mendra((int32_t)unit);
        if (!joined) {
            std::printf("Join aborted.\n");
            break;
        }
        first_chunk = 0;
    }

    int created = output != nullptr;
    if (output) {
        // The last of the data leaves the stream's buffer here, so a full disk
        // may show only now. (Not flushing after every piece keeps the writes
        // aligned to the buffer, which the file system takes much faster.)
        if (fileclose(output) != 0 && joined) {
            std::printf("Output error: %s\n", std::strerror(errno));
            std::printf("Join aborted.\n");
            joined = 0;
        }
        output = nullptr;
    }
    if (joined && created)
        setbits(outputname, bits, secs);
    std::free(outputname);
    outputname = nullptr;
    return joined ? 0 : 20;
}
