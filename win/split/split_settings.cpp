// The window splitter's settings of the shell: its texts, classes and
// resources, its controls with the chunk-size field, the patterns of its
// panes, its progress window, the split behind Accept and the size and piece
// count shown for the chosen input file.
#include "format/options.h"
#include "win/shell/shell.h"
#include "win/split/split_engine.h"

namespace {

void split_work(const char *input_path, const char *output_base)
{
    doit(input_path, output_base, max_chunk);
}

} // namespace

const struct shell_settings program_settings = {
    "Kerfa File",
    "Kerfa File Progress",
    "Kerfa File Message",
    "KerfaMenu",
    "AboutBox",
    "Input File",
    "Output File Base Name",
    "File Size: ",
    "Chunk size: ",
    // input name, chunk size, input list, output name, output list, Accept, Cancel
    {0, 1, 2, 3, 4, 5, 6},
    7,
    "*.*",
    "*.001",
    "Splitting the file",
    5,
    6,
    split_work,
    get_file_info,
    nullptr, // no menu commands of its own
};

const struct program_options program_command_line = {
    "wkerfa",
    "Usage: wkerfa [OPTION]... [FILE]\n"
    "Open the Kerfa File window on the X11 display that DISPLAY names, with FILE\n"
    "chosen in the input pane, to split a file into numbered pieces.\n",
    nullptr,
    "KERFA_DRIVES maps drive letters to host directories (A=/media/floppy,removable;C=/).\n",
};
