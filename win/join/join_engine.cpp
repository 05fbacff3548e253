// The window joiner's engine: join_file, the join run that the command-line
// joiner uses too, given the window settings (texts, the stricter unit-number
// rule below 1000 pieces, the disk prompt and the replace question in boxes,
// the output opened at the first data, progress bars and Cancel between
// blocks). Reports go to message boxes.
#include "win/join/join_engine.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "format/stuff.h"
#include "join/piece_reader.h"
#include "platform/dos/rtl.h"
#include "platform/win/win16.h"
#include "win/shell/shell.h"

namespace {

// The lines a join says of the pieces it rebuilt, shown in one box at its
// end, and how many did not fit there.
char notes[MESSAGE_ROOM];
unsigned long notes_left_out = 0;

// The set's base path and the output path. Accept composes its paths in
// buffers of PATH_ROOM bytes, so they always fit.
char set_base[PATH_ROOM];
char output_path[PATH_ROOM];

// The joiner's disk prompt, for its own engine only: the console programs'
// prompt of the same name answers the other way round.
int user_pause(int, const char *name)
{
    int answer = question_box("Please insert disk containing\nthe file \"%s\"\n", name);
    flush_messages();
    return answer;
}

int window_disk_prompt(const char *piece_name)
{
    return user_pause(0, piece_name) != IDOK;
}

// An existing file is replaced only when the user says so. (A directory
// fails at the open, and a device loses nothing.)
int window_confirm_output(void)
{
    struct stat st;
    if (rtl_stat_written(outputname, &st) != 0 || !S_ISREG(st.st_mode))
        return 1;
    return yes_no_box("Output file \"%s\" already exists.\nDo you want to replace it?", outputname) == IDYES;
}

int window_open_output(void)
{
    if (!output_open()) {
        show_message("Could not open output file \"%s\"\n", outputname);
        return 0;
    }
    return 1;
}

int window_before_block(uint32_t n, uint32_t blocks)
{
    // A piece of one block has nothing to show between empty and full: its
    // bar is left alone, and the pump after the piece sees a Cancel.
    if (blocks < 2)
        return cancelled;
    // Scaled: a BODY of up to 4 GiB has more blocks than 16 bits count.
    send_progress(PROGRESS_PIECE, n, blocks);
    flush_messages();
    return cancelled;
}

// The overall bar shows the units joined of count; an open-ended set sits at half.
int window_after_unit(uint32_t unit, uint32_t count)
{
    if (progress_after_piece(count > 0 ? unit + 1 : 1, count > 0 ? count : 2))
        flush_messages();
    return cancelled;
}

void window_note(const char *format, ...)
{
    char line[MESSAGE_ROOM];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    size_t used = std::strlen(notes), length = std::strlen(line);
    // Room kept for the count of the lines left out.
    if (used + length + 40 < sizeof notes)
        std::memcpy(notes + used, line, length + 1);
    else
        notes_left_out++;
}

int window_pieces_removable(const char *base)
{
    return is_removable(base);
}

// The box of the rebuilt pieces, when there were any.
void show_notes(void)
{
    if (!notes[0])
        return;
    if (notes_left_out) {
        size_t used = std::strlen(notes);
        std::snprintf(notes + used, sizeof notes - used, "... and %lu more\n", notes_left_out);
    }
    show_message("%s", notes);
}

} // namespace

const struct join_ui window_ui = {
    show_message,
    nullptr, // a cancelled disk prompt: the run says "Join aborted." and no more
    "This is NOT the first chunk\nof a KRFA",
    "Bad CHKS chunk\n",
    nullptr, // end markers of another length are skipped silently
    nullptr, // and so are chunks of unknown ids
    1000,    // below 1000 pieces a later unit number of 0 is out of order too
    window_disk_prompt,
    window_confirm_output,
    nullptr, // the output name comes from the window, never from NAME
    window_open_output,
    window_before_block,
    window_after_unit,
    nullptr, // a failed unit ends the join
    "/\\:", // the window's names are DOS paths
    1,       // matched without regard to case
    window_note,
    window_pieces_removable,
};

const char *start_set_work(const char *piece)
{
    use_local_heap();
    if (!get_buffers(65536)) {
        show_message("Out of memory\n");
        return nullptr;
    }
    // The base is the chosen piece's path without its extension, taken off
    // once: what is left is kept as it is, dots and all.
    std::snprintf(set_base, sizeof set_base, "%s", piece);
    strip_extension(set_base);
    cancelled = 0;
    return set_base;
}

void join_file(const char *piece, const char *destination)
{
    const char *base = start_set_work(piece);
    if (!base)
        return;
    std::snprintf(output_path, sizeof output_path, "%s", destination);
    outputname = output_path;
    notes[0] = 0;
    notes_left_out = 0;
    int status = join_run(&window_ui, base);
    outputname = nullptr;
    free_buffers();
    show_notes();
    if (status != JOIN_FAILED && !cancelled && !quit_requested)
        report_done(out_name, "File joined");
    else if (display_gone && status != JOIN_FAILED)
        show_message("The join was stopped; \"%s\" was not written.\n", output_path);
}
