// The keyboard focus, the active top-level window and the mouse capture.
// The focus is the program's own: the desktop moving its keyboard focus
// elsewhere changes nothing here, so a program always finds the window its
// reports belong to. Activating a window sends WM_NCACTIVATE and WM_ACTIVATE
// (the default procedure then gives it the focus); the focus moves with
// WM_KILLFOCUS to the old window before WM_SETFOCUS to the new.
#include "platform/win/user/user_internal.h"

namespace {

HWND focus = 0;
HWND active = 0;
HWND capture = 0;
bool setting_focus = false;

} // namespace

HWND GetFocus(void)
{
    return focus;
}

HWND SetFocus(HWND hwnd)
{
    HWND old = focus;
    if (hwnd) {
        Window *w = window_of(hwnd);
        if (!w || w->destroying)
            return 0;
        Window *top = top_of(w);
        if (top->handle != active) {
            bool saved = setting_focus;
            setting_focus = true;
            activate(top, WA_ACTIVE);
            setting_focus = saved;
            old = focus;
            if (!IsWindow(hwnd))
                return 0;
        }
    }
    if (hwnd == old)
        return old;
    focus = hwnd;
    if (Window *ow = window_of(old))
        send(ow, WM_KILLFOCUS, hwnd, 0);
    if (hwnd && focus == hwnd)
        if (Window *nw = window_of(hwnd))
            send(nw, WM_SETFOCUS, old, 0);
    return old;
}

HWND GetActiveWindow(void)
{
    return active;
}

HWND active_window()
{
    return active;
}

HWND SetActiveWindow(HWND hwnd)
{
    HWND old = active;
    Window *w = window_of(hwnd);
    if (w)
        activate(top_of(w), WA_ACTIVE);
    return old;
}

void activate(Window *top, int how)
{
    if (!top || top->handle == active)
        return;
    // The menu bar's keyboard selection belongs to the window losing the activation.
    menu_leave_bar();
    HWND old = active, h = top->handle;
    active = h;
    // Each message runs a procedure that may destroy either window or move
    // the activation on.
    if (Window *ow = window_of(old))
        send(ow, WM_NCACTIVATE, FALSE, 0);
    if (Window *ow = window_of(old))
        send(ow, WM_ACTIVATE, WA_INACTIVE, MAKELONG(h, 0));
    top = window_of(h);
    if (!top || active != h)
        return;
    if (top->display_id)
        the_display()->raise_and_focus(top->display_id);
    send(top, WM_NCACTIVATE, TRUE, 0);
    if ((top = window_of(h)) && active == h)
        send(top, WM_ACTIVATE, (WPARAM)how, MAKELONG(old, 0));
}

void deactivate()
{
    HWND old = active;
    if (!old)
        return;
    menu_leave_bar();
    active = 0;
    if (Window *ow = window_of(old))
        send(ow, WM_NCACTIVATE, FALSE, 0);
    if (Window *ow = window_of(old))
        send(ow, WM_ACTIVATE, WA_INACTIVE, 0);
}

bool focus_being_set()
{
    return setting_focus;
}

// A window goes away or is hidden: the focus, activation and capture that lie
// in it move on (the focus to the parent, the activation to the owner).
void focus_forget(Window *w)
{
    // SetFocus runs procedures that may free `w`: only its handles are kept.
    HWND h = w->handle, parent = w->parent, owner = w->owner;
    if (capture && (capture == h || IsChild(h, capture)))
        capture = 0;
    input_forget(h);
    bool child = w->style & WS_CHILD;
    if (focus && (focus == h || IsChild(h, focus))) {
        Window *p = child ? window_of(parent) : nullptr;
        if (p && !p->destroying && really_visible(p))
            SetFocus(p->handle);
        else
            SetFocus(0);
        if (focus && (focus == h || IsChild(h, focus)))
            focus = 0;
    }
    if (!child && active == h) {
        active = 0;
        Window *next = owner ? window_of(owner) : nullptr;
        if (!next || next->destroying || !next->visible) {
            next = nullptr;
            const std::vector<HWND> &tops = top_level_windows();
            for (auto it = tops.rbegin(); it != tops.rend() && !next; ++it) {
                Window *t = window_of(*it);
                if (t && t->handle != h && t->visible && !t->destroying && t->enabled && t->cls->name != "#32768")
                    next = t;
            }
        }
        if (next)
            activate(next, WA_ACTIVE);
        else
            focus = 0;
    }
}

HWND SetCapture(HWND hwnd)
{
    HWND old = capture;
    capture = hwnd;
    return old;
}

void ReleaseCapture(void)
{
    capture = 0;
}

HWND GetCapture(void)
{
    return capture;
}

void focus_reset()
{
    focus = active = capture = 0;
    setting_focus = false;
}
