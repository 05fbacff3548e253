// The window splitter's settings of the shell: its texts, classes and
// resources, its controls with the chunk-size field, the patterns of its
// panes, its progress window, the split behind Accept and the size and piece
// count shown for the chosen input file, and its own menu command, the count
// of recovery files.
#include <cstdio>

#include "format/options.h"
#include "platform/win/win16.h"
#include "split/split_recovery.h"
#include "win/shell/shell.h"
#include "win/split/split_engine.h"

namespace {

void split_work(const char *input_path, const char *output_base)
{
    doit(input_path, output_base, max_chunk);
}

// File > Recovery files...: the count, kept for the session, in a box that
// takes only a count it can use.
void menu_command(unsigned int command)
{
    if (command == IDM_RECOVERY)
        run_dialog("RECOVERYBOX", RECOVERYBOX);
}

} // namespace

BOOL PASCAL RECOVERYBOX(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    char text[16];
    switch (message) {
    case WM_INITDIALOG:
        std::snprintf(text, sizeof text, "%lu", (unsigned long)recovery_count);
        SetDlgItemText(hDlg, RECOVERY_FIELD, text);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            GetDlgItemText(hDlg, RECOVERY_FIELD, text, (int)sizeof text);
            uint32_t count;
            if (!read_recovery_count(text, &count)) {
                show_message(RECOVERY_COUNT_TEXT, text);
                return TRUE;
            }
            recovery_count = count;
            EndDialog(hDlg, 1);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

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
    "Stop the split?",
    5,
    6,
    split_work,
    get_file_info,
    menu_command,
};

const struct program_options program_command_line = {
    "wkerfa",
    "Usage: wkerfa [OPTION]... [FILE]\n"
    "Open the Kerfa File window on the X11 display that DISPLAY names, with FILE\n"
    "chosen in the input pane, to split a file into numbered pieces.\n",
    nullptr,
    "KERFA_DRIVES maps drive letters to host directories (A=/media/floppy,removable;C=/).\n",
};
