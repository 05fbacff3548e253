// The two selection panes of the main window: each a list box of files,
// subdirectories and drives, a name field and a directory text, over one
// directory and one name or pattern. The panes share the program's one
// current drive and directory and change to their own before every listing.
// A pane holds what the host allows: names of 255 bytes, directories of
// PATH_MAX. A directory deeper than that is never entered and a name longer
// than that never taken: the pane stays as it was, and the user is told,
// rather than the pane show or use a cut path.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "platform/dos/dos.h"
#include "win/shell/shell.h"

char in_dir[DIR_ROOM];
char in_name[NAME_ROOM];
char out_dir[DIR_ROOM];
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
    char current[DIR_ROOM];
    if (!dos_getcwd(current, sizeof current))
        return 0;
    std::strcpy(dir, current);
    return 1;
}

// Moves the pane's directory to target and reads back where that led.
void enter_dir(const struct pane_view &pane, const char *target)
{
    char previous[DIR_ROOM];
    std::strcpy(previous, pane.dir);
    change_dir(target);
    if (!read_current_dir(pane.dir)) {
        change_dir(previous);
        show_message("The directory's path is too long:\n%s\n", target);
    }
}

// The pane's name becomes name, when it fits.
int take_name(const struct pane_view &pane, const char *name)
{
    if (!name_fits(name))
        return 0;
    std::strcpy(pane.name, name);
    return 1;
}

// The output pane's file name when its field took the focus: a folder
// typed there afterwards keeps it, although the first letters of the
// folder passed through the pane's name as a plain name.
char name_at_focus[NAME_ROOM];

// The name an output pane keeps when its folder changes: the name the
// joiner proposed, or a base typed, is still the one wanted. A pattern
// gives way to the pane's default.
const char *kept_name(const struct pane_view &pane, int side, const char *name)
{
    return side == OUTPUT_PANE && name[0] && !std::strpbrk(name, "*?") ? name : pane.pattern;
}

// A check of the chosen file waits for the typing to pause; so does the
// report of a name typed too long, kept here until then.
int check_waiting = 0;
char held_long_name[PATH_ROOM];

// take_name for what is being typed: a name too long is told when the
// typing pauses.
int take_typed_name(const struct pane_view &pane, const char *name)
{
    if (std::strlen(name) < NAME_ROOM)
        return take_name(pane, name);
    std::snprintf(held_long_name, sizeof held_long_name, "%s", name);
    return 0;
}

// Selects the entry spelled as name, or none: the list shows every spelling
// of a typed name, and only the one named is the file.
void select_entry(HWND list, const char *name)
{
    char entry[NAME_ROOM + 2];
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0L);
    LRESULT chosen = -1;
    for (LRESULT i = 0; i < count && chosen < 0; i++) {
        LRESULT length = SendMessage(list, LB_GETTEXTLEN, (WPARAM)i, 0L);
        if (length < 0 || (size_t)length >= sizeof entry)
            continue;
        SendMessage(list, LB_GETTEXT, (WPARAM)i, entry);
        if (std::strcmp(entry, name) == 0)
            chosen = i;
    }
    SendMessage(list, LB_SETCURSEL, (WPARAM)chosen, 0L);
}

int text_width(const char *text, int length)
{
    return LOWORD(GetTextExtent(0, text, length));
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

int name_fits(const char *name)
{
    if (std::strlen(name) < NAME_ROOM)
        return 1;
    show_message("The name is too long:\n%s\n", name);
    return 0;
}

void show_dir(HWND text, const char *dir)
{
    char shown[DIR_ROOM];
    RECT room;
    GetClientRect(text, &room);
    shorten_dir(dir, room.right, text_width, shown);
    SetWindowText(text, shown);
}

void fill_list(HWND listbox, const char *pattern)
{
    SendMessage(listbox, LB_RESETCONTENT, 0, 0L);
    SendMessage(listbox, LB_DIR, FILE_ENTRIES, pattern);
    SendMessage(listbox, LB_DIR, PLACE_ENTRIES, "*.*");
    // Wide enough for the longest entry, so a long name can be read whole.
    char entry[NAME_ROOM + 2];
    int widest = 0;
    LRESULT count = SendMessage(listbox, LB_GETCOUNT, 0, 0L);
    for (LRESULT i = 0; i < count; i++) {
        LRESULT length = SendMessage(listbox, LB_GETTEXTLEN, (WPARAM)i, 0L);
        if (length < 0 || (size_t)length >= sizeof entry)
            continue;
        SendMessage(listbox, LB_GETTEXT, (WPARAM)i, entry);
        int w = text_width(entry, (int)length);
        if (w > widest)
            widest = w;
    }
    SendMessage(listbox, LB_SETHORIZONTALEXTENT, (WPARAM)(widest + 4), 0L);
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
    check_waiting = 0;
    held_long_name[0] = '\0';
    name_at_focus[0] = '\0';
    start_dirs();
    std::strcpy(in_name, program_settings.in_pattern);
    std::strcpy(out_name, program_settings.out_pattern);
    // A field's new text comes back as its change (edit_changed), which
    // fills its list: a folder of thousands of names is listed once a pane.
    SetWindowText(controls[ids.in_name], in_name);
    show_dir(GetDlgItem(main_window, ID_IN_DIR), in_dir);
    SetWindowText(controls[ids.out_name], out_name);
    show_dir(GetDlgItem(main_window, ID_OUT_DIR), out_dir);
}

void open_with(const char *host_file)
{
    if (!host_file || !host_file[0])
        return;
    std::string path = host_file;
    struct stat st;
    bool folder = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    std::string dir = path, name;
    if (!folder) {
        size_t slash = path.rfind('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    if (!dos_enter_host_dir(dir.c_str()))
        return;
    char where[DIR_ROOM];
    // A folder deeper than a pane holds is not shown cut: the panes stay.
    if (!dos_getcwd(where, sizeof where)) {
        change_dir(in_dir);
        return;
    }
    start_panes();
    if (!name.empty() && name.size() < NAME_ROOM)
        SetWindowText(controls[program_settings.ids.in_name], name.c_str());
    // The file is chosen now, not when typing would pause.
    check_now();
    select_field(controls[focus_id]);
}

void list_dblclick(int code, int side)
{
    if (code != LBN_DBLCLK)
        return;
    struct pane_view pane = view_of(side);
    LRESULT index = SendMessage(pane.list, LB_GETCURSEL, 0, 0L);
    if (index == LB_ERR)
        return;
    // Entries are host names, a directory's in brackets: they fit scratch.
    LRESULT length = SendMessage(pane.list, LB_GETTEXTLEN, (WPARAM)index, 0L);
    if (length <= 0 || (size_t)length >= PATH_ROOM)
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
        if (kept_name(pane, side, pane.name) != pane.name)
            std::strcpy(pane.name, pane.pattern);
    } else if (!take_name(pane, scratch)) {
        return;
    }
    // The field's change fills the list for the name it holds.
    SetWindowText(pane.field, pane.name);
    show_dir(pane.dir_text, pane.dir);
}

void edit_changed(int code, int side)
{
    if (code != EN_CHANGE)
        return;
    struct pane_view pane = view_of(side);
    GetWindowText(pane.field, scratch, PATH_ROOM);
    scratch[PATH_ROOM - 1] = '\0';
    if (!scratch[0])
        return;
    char target[PATH_ROOM];
    if (std::strpbrk(scratch, ":\\")) {
        // A path: the pane follows it while it is typed; a pattern at its
        // end becomes the pane's name.
        std::strcpy(target, scratch);
        std::strcpy(pane.name, kept_name(pane, side, name_at_focus));
        if (std::strpbrk(target, "*?")) {
            char *separator = target + std::strlen(target);
            while (*separator != ':' && *separator != '\\')
                --separator;
            if (!take_typed_name(pane, separator + 1))
                return;
            if (*separator == '\\') {
                if (separator > target && separator[-1] == ':')
                    separator[1] = '\0';
                else
                    *separator = '\0';
            }
        }
        enter_dir(pane, target);
        fill_list(pane.list, std::strpbrk(pane.name, "*?") ? pane.name : pane.pattern);
    } else if (std::strpbrk(scratch, "*?")) {
        if (!take_typed_name(pane, scratch))
            return;
        std::strcpy(target, pane.dir);
        enter_dir(pane, target);
        fill_list(pane.list, pane.name);
    } else {
        if (!take_typed_name(pane, scratch))
            return;
        std::strcpy(target, pane.dir);
        enter_dir(pane, target);
        // The input is the file named: found in another spelling only where
        // it is the one, and then shown as the host spells it, which comes
        // back here as the field's change. An output is made as typed.
        char found[NAME_ROOM];
        if (side == INPUT_PANE && dos_find_name(pane.name, found, sizeof found) &&
            std::strcmp(found, pane.name) != 0) {
            SetWindowText(pane.field, found);
            WORD end = (WORD)std::strlen(found);
            SendMessage(pane.field, EM_SETSEL, 0, MAKELONG(end, end));
            return;
        }
        fill_list(pane.list, pane.name);
        select_entry(pane.list, pane.name);
    }
    show_dir(pane.dir_text, pane.dir);
}

void output_field_entered(void)
{
    std::strcpy(name_at_focus, out_name);
}

void settle_output_field(void)
{
    HWND field = controls[program_settings.ids.out_name];
    GetWindowText(field, scratch, PATH_ROOM);
    scratch[PATH_ROOM - 1] = '\0';
    if (std::strpbrk(scratch, ":\\") && !std::strpbrk(out_name, "*?"))
        SetWindowText(field, out_name);
}

void update_file_info(void)
{
    make_path(in_dir, in_name, scratch);
    file_info = program_settings.get_info(scratch);
    if (!file_info)
        std::strcpy(in_name, program_settings.in_pattern);
    InvalidateRect(main_window, &info_rect, TRUE);
}

void check_when_paused(void)
{
    check_waiting = 1;
    SetTimer(main_window, CHECK_TIMER, CHECK_PAUSE_MS, 0);
}

void check_now(void)
{
    if (!check_waiting)
        return;
    check_waiting = 0;
    KillTimer(main_window, CHECK_TIMER);
    if (held_long_name[0]) {
        show_message("The name is too long:\n%s\n", held_long_name);
        held_long_name[0] = '\0';
    }
    update_file_info();
}

void report_done(const char *pattern, const char *format, ...)
{
    struct pane_view pane = view_of(OUTPUT_PANE);
    change_dir(pane.dir);
    fill_list(pane.list, pattern);
    char line[MESSAGE_ROOM];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    SetWindowText(pane.dir_text, line);
}
