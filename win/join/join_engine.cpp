// The window joiner's engine: the unit loop of join_file around the piece
// reader that the command-line joiner uses too, given the window settings
// (texts, the stricter unit-number rule, the output opened at the first data,
// progress bars and Cancel between blocks). Reports go to message boxes.
#include "win/join/join_engine.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "join/piece_reader.h"
#include "platform/win/win16.h"
#include "win/shell/shell.h"

namespace {

// The set's base path, the current piece's name and the output path. Accept
// composes its paths in buffers of PATH_ROOM bytes, so they always fit.
char set_base[PATH_ROOM];
char piece_path[PATH_ROOM + PIECE_SUFFIX_ROOM];
char output_path[PATH_ROOM];

int window_disk_prompt(const char *piece_name)
{
    return user_pause(0, piece_name) != IDOK;
}

// Non-zero when path is written as the name of a piece of the set: the set's
// base, a point and at least three digits (present on disk or not, it would
// be read as a piece or overwrite one).
int named_like_a_piece(const char *path)
{
    size_t length = std::strlen(set_base);
    if (strncasecmp(path, set_base, length) != 0 || path[length] != '.')
        return 0;
    const char *digits = path + length + 1;
    for (const char *c = digits; *c; c++)
        if (!std::isdigit((unsigned char)*c))
            return 0;
    return std::strlen(digits) >= 3;
}

int stop_at_once(struct walk *, void *)
{
    return CHUNK_STOP;
}

// Non-zero when path names a file that begins as a piece file does. Only
// such a file can be one of the pieces, so the walk over the set's pieces
// on disk (a look-up for each) is left out for any other output.
int looks_like_a_piece(const char *path)
{
    FILE *file = fileopen(path, 0);
    if (!file)
        return 0;
    int piece = walk_chunks(file, stop_at_once, nullptr) != WALK_NOT_PIECE;
    fileclose(file);
    return piece;
}

// Opening the output would truncate the data about to be joined: such an
// output is refused, with a message, before it is opened.
int refuse_piece_output(void)
{
    if (!named_like_a_piece(outputname) && !(looks_like_a_piece(outputname) && names_a_piece(outputname)))
        return 0;
    show_message(PIECE_OUTPUT_TEXT, outputname);
    return 1;
}

int window_open_output(void)
{
    // Pieces that came with a disk change since the start are looked at too.
    if (refuse_piece_output())
        return 0;
    output = fileopen(outputname, 1);
    if (!output) {
        show_message("Could not open output file \"%s\"\n", outputname);
        return 0;
    }
    return 1;
}

int window_before_block(uint32_t n, uint32_t blocks)
{
    // Scaled: a BODY of up to 4 GiB has more blocks than 16 bits count.
    send_progress(PROGRESS_PIECE, n, blocks);
    flush_messages();
    return cancelled;
}

const struct join_ui window_ui = {
    show_message,
    nullptr, // a cancelled disk prompt: join_file says "Join aborted." and no more
    "This is NOT the first chunk\nof a KRFA",
    "Bad CHKS chunk\n",
    nullptr, // end markers of another length are skipped silently
    nullptr, // and so are chunks of unknown ids
    0,       // a later piece with unit number 0 is out of order too,
    1000,    // but only while the count is below 1000
    window_disk_prompt,
    nullptr, // the output name comes from the window, never from NAME
    window_open_output,
    window_before_block,
};

void overall_progress(uint32_t unit)
{
    if (count > 0 && count < 1000)
        SendMessage(progress_window, PROGRESS_TOTAL, (WPARAM)(unit + 1), (LPARAM)count);
    else
        SendMessage(progress_window, PROGRESS_TOTAL, 1, 2L);
}

} // namespace

int join_piece(int32_t unit)
{
    strip_extension(set_base);
    return read_piece(unit);
}

void join_file(const char *piece, const char *destination)
{
    use_local_heap();
    if (!get_buffers(65536)) {
        show_message("Out of memory\n");
        return;
    }
    std::snprintf(set_base, sizeof set_base, "%s", piece);
    std::snprintf(output_path, sizeof output_path, "%s", destination);
    join_ui = &window_ui;
    base_name = set_base;
    filename = piece_path;
    outputname = output_path;
    output = nullptr;
    count = 1;
    first_chunk = 1;
    cancelled = 0;
    endoffile = 0;

    strip_extension(set_base);
    if (refuse_piece_output()) {
        free_buffers();
        return;
    }

    int joined = 1;
    for (uint32_t unit = 0; unit < count && !cancelled && !endoffile; unit++) {
        joined = join_piece((int32_t)unit);
        if (!joined) {
            show_message("Join aborted.\n");
            break;
        }
        first_chunk = 0;
        SendMessage(progress_window, PROGRESS_PIECE, 0, 1L);
        overall_progress(unit);
        flush_messages();
    }

    int created = output != nullptr;
    if (output) {
        if (fileclose(output) != 0 && joined) {
            show_message("Output error: %s\n", std::strerror(errno));
            show_message("Join aborted.\n");
            joined = 0;
        }
        output = nullptr;
    }
    // Only a file this join wrote gets the bits: a set without data leaves
    // whatever has the output's name alone.
    if (joined && created)
        setbits(outputname, bits, secs);
    free_buffers();
}
