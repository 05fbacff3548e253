// The window shell as the fuzzer's window joiner sees it: no windows, no
// message loop. Message and question boxes format their text (so every
// format and its arguments are exercised) and answer as a user would who
// replaces an existing output but has no disk to insert: Yes, Cancel, OK.
// Progress goes nowhere and the progress window's Cancel is never pressed.
#include <cstdarg>
#include <cstdio>

#include "win/shell/shell.h"

HWND main_window = 0;
HWND progress_window = 0;
int cancelled = 0;
int quit_requested = 0;
int display_gone = 0;
HWND controls[RING_ROOM];
char out_name[NAME_ROOM];
char message_text[MESSAGE_ROOM];
struct file_info_record info_record;
char info_name[PATH_ROOM];

int message_box(UINT type, const char *format, va_list args)
{
    std::vsnprintf(message_text, sizeof message_text, format, args);
    UINT buttons = type & MB_TYPEMASK;
    return buttons == MB_YESNO ? IDYES : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
}

void show_message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    message_box(MB_OK, format, args);
    va_end(args);
}

void flush_messages(void)
{
}

void send_progress(UINT, uint32_t, uint32_t)
{
}

int progress_after_piece(uint32_t, uint32_t)
{
    return 1;
}

LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT SendMessage(HWND, UINT, WPARAM, const void *)
{
    return 0;
}

// The transfer buffer stays on the C heap.
void use_local_heap(void)
{
}

// The menu's Test set runs nowhere here: the fuzzer calls the test itself.
void run_input_work(void (*)(const char *, const char *), const char *)
{
}

// The joiner's menu sets its check marks on a main window the fuzzer has not.
HMENU GetMenu(HWND)
{
    return 0;
}

DWORD CheckMenuItem(HMENU, UINT, UINT)
{
    return MF_UNCHECKED;
}

// A clean join's one line in the output pane: formatted as a box's text is,
// with no pane to show it.
void report_done(const char *, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(message_text, sizeof message_text, format, args);
    va_end(args);
}
