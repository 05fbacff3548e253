// The two selection panes of the main window: each a list box of files,
// subdirectories and drives, a name field and a directory text, over one
// directory and one name or pattern. The panes share the program's one
// current drive and directory and change to their own before every listing.
// A directory deeper than a pane can hold is never entered: the pane stays
// where it was rather than show or use a cut path.
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "win/shell/shell.h"

char in_dir[NAME_ROOM];
char in_name[NAME_ROOM];
char out_dir[NAME_ROOM];
char out_name[NAME_ROOM];
char scratch[PATH_ROOM];
char in_path[PATH_ROOM];
char out_path[PATH_ROOM];
int32_t max_chunk = DEFAULT_CHUNK;
char chunk_text[CHUNK_TEXT_ROOM];
const struct file_info_record *file_info = nullptr;
struct file_info_record info_record;
char info_name[PATH_ROOM];
RECT info_rect;

namespace {

// LB_DIR attribute sets: the files of a pattern, then every subdirectory and drive.
constexpr WPARAM FILE_ENTRIES = DDL_READWRITE | DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE;
constexpr WPARAM PLACE_ENTRIES = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

struct pane_view {
    HWND list;
    HWND field;
    HWND dir_text;
    char *dir;
    char *name;
    const char *pattern;
};

struct pane_view view_of(int side)
{
    const struct shell_ids &ids = program_settings.ids;
    if (side == INPUT_PANE)
        return {controls[ids.in_list], controls[ids.in_name], GetDlgItem(main_window, ID_IN_DIR),
                in_dir, in_name, program_settings.in_pattern};
    return {controls[ids.out_list], controls[ids.out_name], GetDlgItem(main_window, ID_OUT_DIR),
            out_dir, out_name, program_settings.out_pattern};
}

// The current directory into dir; 0, with dir untouched, when it does not fit.
int read_current_dir(char *dir)
{
    char current[NAME_ROOM];
    if (!dos_getcwd(current, sizeof current))
        return 0;
    std::strcpy(dir, current);
    return 1;
}

// Moves the pane's directory to target and reads back where that led.
void enter_dir(const struct pane_view &pane, const char *target)
{
    char previous[NAME_ROOM];
    std::strcpy(previous, pane.dir);
    change_dir(target);
    if (!read_current_dir(pane.dir))
        change_dir(previous);
}

} // namespace

void change_dir(const char *path)
{
    if (path[0] && path[1] == ':') {
        int letter = path[0] >= 'a' && path[0] <= 'z' ? path[0] - 'a' + 'A' : path[0];
        dos_chdrive(letter - 'A' + 1);
    }
    dos_chdir(path);
}

void fill_list(HWND listbox, const char *pattern)
{
    SendMessage(listbox, LB_RESETCONTENT, 0, 0L);
    SendMessage(listbox, LB_DIR, FILE_ENTRIES, pattern);
    SendMessage(listbox, LB_DIR, PLACE_ENTRIES, "*.*");
}

void start_dirs(void)
{
    // A start directory too deep for a pane gives way to its drive's root.
    if (!read_current_dir(in_dir)) {
        dos_chdir("\\");
        read_current_dir(in_dir);
    }
    std::strcpy(out_dir, in_dir);
}

void start_panes(void)
{
    const struct shell_ids &ids = program_settings.ids;
    start_dirs();
    std::strcpy(in_name, program_settings.in_pattern);
    std::strcpy(out_name, program_settings.out_pattern);
    fill_list(controls[ids.in_list], in_name);
    fill_list(controls[ids.out_list], out_name);
    SetWindowText(controls[ids.in_name], in_name);
    SetWindowText(GetDlgItem(main_window, ID_IN_DIR), in_dir);
    SetWindowText(controls[ids.out_name], out_name);
    SetWindowText(GetDlgItem(main_window, ID_OUT_DIR), out_dir);
}

void list_dblclick(int code, int side)
{
    if (code != LBN_DBLCLK)
        return;
    struct pane_view pane = view_of(side);
    LRESULT index = SendMessage(pane.list, LB_GETCURSEL, 0, 0L);
    if (index == LB_ERR)
        return;
    // An entry longer than a pane's name is left alone rather than cut.
    LRESULT length = SendMessage(pane.list, LB_GETTEXTLEN, (WPARAM)index, 0L);
    if (length <= 0 || (size_t)length >= NAME_ROOM)
        return;
    SendMessage(pane.list, LB_GETTEXT, (WPARAM)index, scratch);
    if (scratch[0] == '[') {
        scratch[length - 1] = '\0';
        char target[PATH_ROOM];
        if (length - 1 == 4 && scratch[1] == '-' && scratch[3] == '-') {
            std::snprintf(target, sizeof target, "%c:\\", scratch[2]);
        } else {
            size_t dir_length = std::strlen(pane.dir);
            const char *separator = dir_length > 0 && pane.dir[dir_length - 1] == '\\' ? "" : "\\";
            if (std::snprintf(target, sizeof target, "%s%s%s", pane.dir, separator, scratch + 1) >= (int)sizeof target)
                return;
        }
        enter_dir(pane, target);
        std::strcpy(pane.name, pane.pattern);
        fill_list(pane.list, pane.name);
    } else {
        std::strcpy(pane.name, scratch);
    }
    SetWindowText(pane.field, pane.name);
    SetWindowText(pane.dir_text, pane.dir);
}

void edit_changed(int code, int side)
{
    if (code != EN_CHANGE)
        return;
    struct pane_view pane = view_of(side);
    GetWindowText(pane.field, scratch, NAME_ROOM);
    scratch[NAME_ROOM - 1] = '\0';
    if (!scratch[0])
        return;
    char target[NAME_ROOM];
    if (std::strpbrk(scratch, ":\\")) {
        // A path: the pane follows it while it is typed; a pattern at its
        // end becomes the pane's name.
        std::strcpy(target, scratch);
        std::strcpy(pane.name, pane.pattern);
        if (std::strpbrk(target, "*?")) {
            char *separator = target + std::strlen(target);
            while (*separator != ':' && *separator != '\\')
                --separator;
            std::strcpy(pane.name, separator + 1);
            if (*separator == '\\') {
                if (separator > target && separator[-1] == ':')
                    separator[1] = '\0';
                else
                    *separator = '\0';
            }
        }
        enter_dir(pane, target);
        fill_list(pane.list, pane.name);
    } else if (std::strpbrk(scratch, "*?")) {
        std::strcpy(pane.name, scratch);
        std::strcpy(target, pane.dir);
        enter_dir(pane, target);
        fill_list(pane.list, pane.name);
    } else {
        std::strcpy(target, pane.dir);
        enter_dir(pane, target);
        std::strcpy(pane.name, scratch);
        fill_list(pane.list, pane.name);
        SendMessage(pane.list, LB_SELECTSTRING, (WPARAM)-1, pane.name);
    }
    SetWindowText(pane.dir_text, pane.dir);
}

void update_file_info(void)
{
    make_path(in_dir, in_name, scratch);
    file_info = program_settings.get_info(scratch);
    if (!file_info)
        std::strcpy(in_name, program_settings.in_pattern);
    InvalidateRect(main_window, &info_rect, TRUE);
}
