// Reports and message pumping: the message box through which every report of
// a window program goes, the pump that keeps the windows alive while the work
// runs inside the Accept handler, and the ending of the program from inside
// that work or when the display is gone, after which every report goes to
// standard error. The work itself never talks to the message queue directly.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "win/shell/shell.h"

char message_text[MESSAGE_ROOM];
int quit_requested = 0;
int quit_status = 0;
int display_gone = 0;

int message_box(UINT type, const char *format, va_list args)
{
    // The owner is taken before formatting, as the report's moment decides it.
    HWND owner = GetFocus();
    // The box stops the work: the bars show where it stopped.
    progress_settle();
    std::vsnprintf(message_text, sizeof message_text, format, args);
    if (display_gone) {
        size_t length = std::strlen(message_text);
        std::fprintf(stderr, "%s%s", message_text, length && message_text[length - 1] == '\n' ? "" : "\n");
        return 0;
    }
    return owner ? MessageBox(owner, message_text, program_settings.caption, type) : 0;
}

void show_message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    message_box(MB_OK | MB_ICONINFORMATION, format, args);
    va_end(args);
}

void flush_messages(void)
{
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0xFFFF, PM_REMOVE)) {
        // A quit taken from the queue here would be lost to the message
        // loop; it is kept and carried out when the work has returned. After
        // it the layer may answer WM_QUIT to every look (the display gone).
        if (msg.message == WM_QUIT) {
            end_program((int)msg.wParam);
            return;
        }
        if (progress_key(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

void lose_display(void)
{
    display_gone = 1;
    end_program(LOST_DISPLAY_STATUS);
}

void end_program(int status)
{
    // A failure's status outweighs a plain quit that came before it.
    if (!quit_requested || status != 0)
        quit_status = status;
    quit_requested = 1;
    cancelled = 1;
    if (!busy)
        PostQuitMessage(quit_status);
}
