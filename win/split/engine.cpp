// The window splitter's engine: the split behind Accept. It sets the split
// core's globals from the composed paths and the chunk size, and gives the
// core the window's ways: reports in message boxes, a disk prompt before each
// piece on removable media, the progress window told before every block and
// after every piece, and Cancel taken between blocks. The pieces are those
// the command-line splitter writes from the same input name.
#include <cstdio>
#include <cstring>

#include "format/piece.h"
#include "platform/dos/dos.h"
#include "split/split_core.h"
#include "split/split_recovery.h"
#include "win/shell/shell.h"
#include "win/split/split_engine.h"

namespace {

// The run's own copies of the paths: the panes may be used while it runs,
// and the base name is trimmed in place.
char run_input[PATH_ROOM];
char run_base[PATH_ROOM];

// The disk prompt of the window splitter: a box that waits for OK, then the
// windows catch up. There is no abort here; Cancel stops the split. A box
// that ended because the display went was answered by nobody: no disk is
// in, and no piece is begun.
int user_pause(int32_t number, const char *name)
{
    (void)name;
    show_message("Please insert disk %d\n", (int)number);
    flush_messages();
    return display_gone;
}

// Both bars scaled: a split may have more pieces, and a piece more blocks,
// than the progress window's 16 bits count.
// The pieces of the base the output pane names: BASE.*.
const char *pieces_pattern(void)
{
    static char pattern[NAME_ROOM + 2];
    std::snprintf(pattern, sizeof pattern, "%s", out_name);
    strip_extension(pattern);
    std::strcat(pattern, ".*");
    return pattern;
}

// How far a split came: pieces closed, and whether the last was cut short.
uint32_t pieces_closed;
int cut_short;

// A split whose display is gone finishes the piece it writes: the set
// then ends with a whole piece.
int before_block(uint32_t n, uint32_t blocks)
{
    send_progress(PROGRESS_PIECE, n, blocks);
    flush_messages();
    cut_short = cancelled && !display_gone;
    return cut_short;
}

int after_piece(uint32_t unit, uint32_t count, uint32_t blocks)
{
    pieces_closed = unit + 1;
    send_progress(PROGRESS_PIECE, 0, blocks);
    send_progress(PROGRESS_TOTAL, unit + 1, count);
    flush_messages();
    return cancelled;
}

const struct split_ui window_ui = {
    show_message,
    "File not found '%s'\n",
    0, // the main window shows the size and the count already
    1, // read and write failures with the system's error text
    user_pause,
    before_block,
    after_piece,
    end_program,
};

} // namespace

int doit(const char *input_path, const char *output_base, int32_t chunk_size)
{
    std::snprintf(run_input, sizeof run_input, "%s", input_path);
    std::snprintf(run_base, sizeof run_base, "%s", output_base);
    filename = run_input;
    destname = run_base;
    strip_extension(destname);
    pause_each = is_removable(destname);
    // A host path can be long enough to leave a piece of the chunk size no
    // room for data: refused before a piece is written, as kerfa refuses it.
    int64_t data = piece_data_size(chunk_size, std::strlen(filename), 0);
    if (data < 1) {
        show_message("Chunksize is too small\n");
        return 0;
    }
    chunksize = (int32_t)data;
    cancelled = 0;
    pieces_closed = 0;
    cut_short = 0;
    use_local_heap();
    split_ui = &window_ui;
    if (!recovery_possible())
        return 0;
    start_split_recovery();
    // A cancelled split leaves an incomplete set: no recovery files for it.
    int result = doit() && (cancelled || write_split_recovery());
    drop_split_recovery();
    // A set that is not whole is never left without a word.
    if ((result || display_gone) && pieces_closed < fh.count && fh.count > 0)
        show_message("The split was stopped after %lu of %lu pieces%s.\nThe set is incomplete.\n",
                     (unsigned long)pieces_closed, (unsigned long)fh.count, cut_short ? ", the last one cut short" : "");
    else if (result && !quit_requested)
        report_done(pieces_pattern(), "%lu piece%s written", (unsigned long)fh.count, fh.count == 1 ? "" : "s");
    return result;
}
