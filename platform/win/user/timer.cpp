// Timers: SetTimer and KillTimer, and the WM_TIMER a window's task finds in
// its queue once an interval has passed on the display's clock. As in
// Windows, WM_TIMER is the least urgent message (it comes only when nothing
// else, WM_PAINT included, waits), a timer that fell behind gives one
// message, not one per interval missed, and a waiting task wakes for the
// next timer due.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/user/user_internal.h"

namespace {

struct Timer {
    HWND hwnd;
    UINT id;
    UINT interval;
    uint32_t due;
};
std::vector<Timer> timers;

uint32_t clock_now()
{
    display::Display *d = the_display();
    return d ? d->now() : 0;
}

// The timers of a task's windows that still exist; those of destroyed
// windows go.
template <typename Each> void for_task(Task *task, Each each)
{
    for (size_t i = 0; i < timers.size();) {
        Window *w = window_of(timers[i].hwnd);
        if (!w) {
            timers.erase(timers.begin() + (long)i);
            continue;
        }
        if (w->task == task && each(timers[i]))
            return;
        i++;
    }
}

} // namespace

UINT SetTimer(HWND hwnd, UINT id, UINT elapse, FARPROC)
{
    if (!window_of(hwnd))
        return 0;
    uint32_t due = clock_now() + std::max<UINT>(elapse, 1);
    for (Timer &t : timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = elapse;
            t.due = due;
            return id;
        }
    timers.push_back({hwnd, id, elapse, due});
    return id;
}

BOOL KillTimer(HWND hwnd, UINT id)
{
    for (size_t i = 0; i < timers.size(); i++)
        if (timers[i].hwnd == hwnd && timers[i].id == id) {
            timers.erase(timers.begin() + (long)i);
            return TRUE;
        }
    return FALSE;
}

bool timer_message(Task *task, MSG *msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    if (timers.empty() || (first || last ? WM_TIMER < first || WM_TIMER > last : false))
        return false;
    uint32_t now = clock_now();
    bool found = false;
    for_task(task, [&](Timer &t) {
        if ((int32_t)(now - t.due) < 0 || (hwnd && t.hwnd != hwnd && !IsChild(hwnd, t.hwnd)))
            return false;
        std::memset(msg, 0, sizeof *msg);
        msg->hwnd = t.hwnd;
        msg->message = WM_TIMER;
        msg->wParam = (WPARAM)t.id;
        msg->time = now;
        if (remove)
            t.due = now + std::max<UINT>(t.interval, 1);
        found = true;
        return true;
    });
    return found;
}

int timer_wait_ms(Task *task)
{
    if (timers.empty())
        return -1;
    uint32_t now = clock_now();
    int wait = -1;
    for_task(task, [&](Timer &t) {
        int32_t left = (int32_t)(t.due - now);
        left = std::max(left, 0);
        if (wait < 0 || left < wait)
            wait = left;
        return false;
    });
    return wait;
}

void reset_timers()
{
    timers.clear();
}
