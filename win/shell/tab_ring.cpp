// The keyboard ring of the main window: the subclass procedure installed on
// the ring's controls, which remembers the control that last had the focus,
// moves the focus along the ring on Tab and Shift+Tab (a field reached so
// has its whole text selected, so typing replaces it), runs the check of a
// name typed when its field is left, presses Accept on
// Enter in a field and double-clicks the selected entry on Enter in a list,
// and reads the chunk size from its field whenever the focus enters or
// leaves it. Every message still reaches the control's own procedure.
#include <cstdint>
#include <cstdio>

#include "format/sizes.h"
#include "win/shell/shell.h"

int focus_id = 0;

namespace {

void take_chunk_size(HWND field)
{
    GetWindowText(field, chunk_text, (int)CHUNK_TEXT_ROOM);
    chunk_text[CHUNK_TEXT_ROOM - 1] = '\0';
    max_chunk = read_chunk_size(chunk_text);
    std::snprintf(chunk_text, sizeof chunk_text, "%ld", (long)max_chunk);
    SetWindowText(field, chunk_text);
    update_file_info();
}

void tab_to(int id)
{
    SetFocus(controls[id]);
    select_field(controls[id]);
}

// Enter as a user means it: Accept from a field, the double-click from a
// list. 0 for the buttons, which take Enter themselves.
int on_return(HWND hwnd, int id)
{
    const struct shell_ids &ids = program_settings.ids;
    if (id == ids.in_list || id == ids.out_list) {
        SendMessage(main_window, WM_COMMAND, (WPARAM)id, MAKELONG(hwnd, LBN_DBLCLK));
        return 1;
    }
    if (id != ids.in_name && id != ids.out_name && id != ids.chunk)
        return 0;
    if (id == ids.chunk)
        take_chunk_size(hwnd);
    HWND accept = controls[ids.accept];
    SendMessage(main_window, WM_COMMAND, (WPARAM)ids.accept, MAKELONG(accept, BN_CLICKED));
    return 1;
}

} // namespace

void select_field(HWND control)
{
    if (SendMessage(control, WM_GETDLGCODE, 0, 0L) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELONG(0, -1));
}

int32_t read_chunk_size(const char *text)
{
    // The forms of the command line; a number beyond the 32-bit range is
    // held at its end, never wrapped. What is no size, like a size below the
    // smallest, gives the default, and the field then shows it.
    int64_t value;
    if (!read_size_text(text, &value) || value < SMALLEST_CHUNK)
        return DEFAULT_CHUNK;
    return value > INT32_MAX ? INT32_MAX : (int32_t)value;
}

LRESULT PASCAL TABPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    int id = (int)GetWindowWord(hwnd, GWW_ID);
    int ring = program_settings.ring_size;
    if (message == WM_SETFOCUS)
        focus_id = id;
    if (message == WM_SETFOCUS && id == program_settings.ids.out_name)
        output_field_entered();
    if (message == WM_KILLFOCUS && id == program_settings.ids.out_name)
        settle_output_field();
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        check_now();
        tab_to(GetKeyState(VK_SHIFT) < 0 ? (id + ring - 1) % ring : (id + 1) % ring);
    }
    if (message == WM_KEYDOWN && wParam == VK_RETURN && on_return(hwnd, id))
        return 0;
    // Leaving a name field by the mouse ends its typing too: the check runs
    // once the focus has moved, before the keys typed into the next control.
    if (message == WM_KILLFOCUS && (id == program_settings.ids.in_name || id == program_settings.ids.out_name))
        PostMessage(main_window, WM_CHECK_NOW, 0, 0L);
    if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && id == program_settings.ids.chunk)
        take_chunk_size(hwnd);
    return CallWindowProc(old_procs[id], hwnd, message, wParam, lParam);
}
