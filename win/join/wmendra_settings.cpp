// What the window joiner tells the shell about itself: its texts, class and
// resource names, the six controls of its keyboard ring (it has no chunk-size
// field), the patterns of its panes, and the join behind Accept.
#include "format/options.h"
#include "join/piece_reader.h"
#include "win/join/join_engine.h"
#include "platform/win/win16.h"
#include "win/shell/settings.h"
#include "win/shell/shell.h"

namespace {

// The joiner's own menu commands. File > Keep Time Stamp: the stored time
// stamp goes to the output of every clean join from now on, until it is
// chosen again; the check mark says so.
void menu_command(unsigned int command)
{
    if (command != IDM_KEEP_TIME) {
        joiner_menu_command(command);
        return;
    }
    keep_time = !keep_time;
    CheckMenuItem(GetMenu(main_window), IDM_KEEP_TIME, keep_time ? MF_CHECKED : MF_UNCHECKED);
}

} // namespace

const struct shell_settings program_settings = {
    "Mendra File",
    "Mendra File Progress",
    "Mendra File Message",
    "KerfaMenu",
    "AboutMendra",
    "Input File Base Name",
    "Output File",
    "Total File Size: ",
    nullptr,
    // in_name, chunk, in_list, out_name, out_list, accept, cancel
    {0, -1, 1, 2, 3, 4, 5},
    6,
    "*.001",
    "*.*",
    "Joining the file",
    "Stop the join?",
    4,
    5,
    join_file,
    get_piece_info,
    menu_command,
};

const struct program_options program_command_line = {
    "wmendra",
    "Usage: wmendra [OPTION]... [PIECE]\n"
    "Open the Mendra File window on the X11 display that DISPLAY names, with PIECE\n"
    "chosen in the input pane, to join the pieces of a set back into the file.\n",
    nullptr,
    "KERFA_DRIVES maps drive letters to host directories (A=/media/floppy,removable;C=/).\n",
};
