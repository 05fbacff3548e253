// The end of the session under the programs: the display they show on is
// gone (the X server ended or the connection broke). Every top-level window
// hears WM_ENDSESSION, as at a shutdown, and from then on every message
// loop of every task gets WM_QUIT whenever it looks for a message, so a
// modal loop (a message box, a dialog, a menu) ends at once instead of
// waiting for input that cannot come, and the program unwinds to its end.
#include <cstdio>

#include "platform/win/user/user_internal.h"

namespace {

bool ended = false;

} // namespace

void end_session()
{
    if (ended)
        return;
    ended = true;
    Instance *instance = current_instance();
    std::fprintf(stderr, "%s: the display was lost\n",
                 instance ? program_name(instance->module).c_str() : "window program");
    // A procedure may destroy windows: the handles are taken first and each
    // looked up again before its message.
    std::vector<HWND> tops = top_level_windows();
    for (HWND h : tops)
        if (Window *w = window_of(h); w && !w->destroying)
            send(w, WM_ENDSESSION, TRUE, 0);
}

bool session_ended()
{
    return ended;
}

void session_reset()
{
    ended = false;
}
