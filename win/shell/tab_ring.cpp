// The keyboard ring of the main window: the subclass procedure installed on
// the ring's controls, which remembers the control that last had the focus,
// moves the focus along the ring on Tab and Shift+Tab, and reads the chunk
// size from its field whenever the focus enters or leaves it. Every message
// still reaches the control's own procedure.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

} // namespace

int32_t read_chunk_size(const char *text)
{
    // Leading blanks and a sign, digits up to the first other character; a
    // number beyond the 32-bit range is held at its end, never wrapped.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX)
        value = INT32_MAX;
    return value < SMALLEST_CHUNK ? DEFAULT_CHUNK : (int32_t)value;
}

LRESULT PASCAL TABPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    int id = (int)GetWindowWord(hwnd, GWW_ID);
    int ring = program_settings.ring_size;
    if (message == WM_SETFOCUS)
        focus_id = id;
    if (message == WM_KEYDOWN && wParam == VK_TAB) {
        int next = GetKeyState(VK_SHIFT) < 0 ? (id + ring - 1) % ring : (id + 1) % ring;
        SetFocus(controls[next]);
    }
    if ((message == WM_SETFOCUS || message == WM_KILLFOCUS) && id == program_settings.ids.chunk)
        take_chunk_size(hwnd);
    return CallWindowProc(old_procs[id], hwnd, message, wParam, lParam);
}
