// Windows: creation and destruction, the parent-child tree (siblings in
// creation order, the last created on top), showing, enabling, text, the
// window longs and words. Classes, positions and sizes, and the clipping a
// window's drawing obeys have files of their own beside this one.
#include <algorithm>

#include "platform/win/user/handles.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

// 2048 windows at a time; a handle comes back after some 63000 windows.
HandleTable<Window, 0, 11, 5> windows;
// Holds every window made without WS_CHILD, owned ones included; children sit in their parent's
// list instead. CreateWindow appends and free_window erases, so the back is the topmost window.
std::vector<HWND> top_levels; // creation order

// A handle that is not in the list leaves it unchanged. free_window relies on that when it passes
// top_levels for a child too.
void remove_from(std::vector<HWND> &list, HWND h)
{
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

// Counts the windows placed by CW_USEDEFAULT. Destroying a window does not lower it;
// forget_all_windows alone sets it back.
int default_slot = 0;

} // namespace

// The pointer lasts only as long as the window. Code that sends a message or calls a window
// procedure must keep the handle and look it up again afterwards.
Window *window_of(HWND hwnd)
{
    return windows.get(hwnd);
}

// Climbs through parents and stops at the first window without WS_CHILD. Owners are not followed:
// an owned dialog is its own top. Null gives null.
Window *top_of(Window *w)
{
    while (w && (w->style & WS_CHILD) && w->parent)
        w = window_of(w->parent);
    return w;
}

// ---- creation and destruction ---------------------------------------------

HWND CreateWindow(LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu_or_id, HINSTANCE instance, void *param)
{
    system_init();
    WndClass *cls = find_class(class_name, instance);
    if (!cls)
        return 0;
    bool child = style & WS_CHILD;
    bool placed = true;
    Window *pw = parent ? window_of(parent) : nullptr;
    // Refused before the table or any list is touched, so there is nothing to undo. For a
    // top-level window a dead parent handle merely means no owner.
    if (child && !pw)
        return 0;
    auto owned = std::make_unique<Window>();
    Window *w = owned.get();
    // The table takes the object over; w still points at it because moving a unique_ptr does not
    // move what it owns. After a zero handle w must not be used.
    HWND h = windows.add(std::move(owned));
    if (!h)
        return 0;
    w->handle = h;
    w->cls = cls;
    w->style = style;
    w->proc = cls->proc;
    w->instance = instance;
    // Outside any task the window joins its parent's. destroy_task_windows finds a task's windows
    // by this field.
    w->task = current_task() ? current_task() : pw ? pw->task : nullptr;
    w->text = window_name ? window_name : "";
    // menu_or_id has two meanings: the control id of a child, the menu handle of a top-level
    // window.
    if (child) {
        w->parent = parent;
        w->id = menu_or_id;
        // x alone decides for both coordinates; a y given beside the default x is dropped. Width
        // and height work the same way.
        if (x == CW_USEDEFAULT)
            x = y = 0;
        if (width == CW_USEDEFAULT)
            width = height = 0;
    } else {
        // A control passed as parent makes the top-level window above it the owner, so owners are
        // themselves top-level.
        Window *ow = pw ? top_of(pw) : nullptr;
        w->owner = ow ? ow->handle : 0;
        w->menu = menu_or_id;
        // The class menu is loaded only when the caller gave none. Either way the window now owns
        // the menu, and free_window destroys it.
        if (!w->menu && !cls->menu_name.empty())
            w->menu = LoadMenu(cls->instance, cls->menu_name.c_str());
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // Must be noted before x is overwritten below; tell_desktop then learns whether the
        // program chose the position itself.
        placed = x != CW_USEDEFAULT;
        if (x == CW_USEDEFAULT) {
            // Cascaded past the program's own windows and, with no window
            // manager, past those of the other program started beside it.
            int slot = default_slot + (default_slot == 0 ? the_display()->others_shown() : 0);
            default_slot++;
            // The cascade wraps after six steps: slot 0 gives 16, slot 5 gives 136, slot 6 gives
            // 16 again.
            x = 16 + 24 * (slot % 6);
            y = 16 + 24 * (slot % 6);
        }
        // Three quarters of the screen: 640 by 480 gives a window of 480 by 360.
        if (width == CW_USEDEFAULT) {
            width = sw * 3 / 4;
            height = sh * 3 / 4;
        }
    }
    SetRect(&w->rect, x, y, x + width, y + height);
    // The window enters the tree before its first message, so its procedure can already ask for
    // parent and siblings.
    if (child)
        pw->children.push_back(h);
    else
        top_levels.push_back(h);
    if (!child) {
        // Has to come first, since it makes the surface handed over below. display_id is still 0,
        // so it does not report a change to the display.
        surface_fit(w);
        w->display_id = the_display()->create_surface(w->surface.get(), x, y, w->text.c_str(),
                                                      (style & WS_CAPTION) == WS_CAPTION);
        tell_desktop(w, placed);
    }

    // Lives on this stack frame, so a procedure may use it only while it handles WM_NCCREATE or
    // WM_CREATE. Position and size are the resolved ones, not CW_USEDEFAULT.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu_or_id;
    cs.hwndParent = parent;
    cs.x = (int16_t)x;
    cs.y = (int16_t)y;
    cs.cx = (int16_t)width;
    cs.cy = (int16_t)height;
    cs.style = (LONG)style;
    cs.lpszName = window_name;
    cs.lpszClass = class_name;
    // From here on every message may destroy the window: it is looked up
    // again after each.
    if (!send_pointer(w, WM_NCCREATE, 0, &cs) || !(w = window_of(h)) || send_pointer(w, WM_CREATE, 0, &cs) == -1) {
        // The procedure refused with 0 or -1, or the window is already gone. A window that still
        // exists takes the full way out, so it gets WM_DESTROY and WM_NCDESTROY even though
        // creation failed.
        if (IsWindow(h))
            DestroyWindow(h);
        return 0;
    }
    if (!(w = window_of(h)))
        return 0;
    w->created = true;
    RECT rc;
    GetClientRect(h, &rc);
    // Sent for hidden windows too. A client area of 300 by 200 arrives as 0x00C8012C, width in the
    // low word.
    send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
    if ((w = window_of(h)))
        send(w, WM_MOVE, 0, MAKELONG(w->rect.left, w->rect.top));
    if ((w = window_of(h)) && (style & WS_VISIBLE)) {
        // Taken off so that the style does not claim visibility during WM_SHOWWINDOW; ShowWindow
        // puts it back afterwards.
        w->style &= ~WS_VISIBLE;
        ShowWindow(h, SW_SHOW);
    }
    return IsWindow(h) ? h : 0;
}

namespace {

// Sends WM_DESTROY from the top down: a parent hears it while its children still exist. Nothing is
// freed here, so handles stay good until free_window.
void send_destroy(Window *w)
{
    HWND h = w->handle;
    send(w, WM_DESTROY, 0, 0);
    if (!(w = window_of(h)))
        return;
    // A copy, because a procedure may create or destroy children during the loop; those already
    // gone fail the look-up.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window *kw = window_of(k)) {
            // Makes a DestroyWindow call on this child from within a procedure return FALSE
            // instead of starting a second destruction.
            kw->destroying = true;
            send_destroy(kw);
        }
}

// Works from the bottom up, the reverse of send_destroy: children get WM_NCDESTROY and are freed
// before their parent.
void free_window(Window *w)
{
    HWND h = w->handle;
    // Each freed child erases itself from w->children, which would upset a loop over that list
    // itself.
    std::vector<HWND> kids = w->children;
    for (HWND k : kids)
        if (Window *kw = window_of(k))
            free_window(kw);
    if (!(w = window_of(h)))
        return;
    send(w, WM_NCDESTROY, 0, 0);
    if (!(w = window_of(h)))
        return;
    clear_update(w);
    forget_contexts(w);
    if (w->task && w->update)
        w->task->paint_pending--;
    if (Window *p = w->parent ? window_of(w->parent) : nullptr)
        remove_from(p->children, w->handle);
    remove_from(top_levels, w->handle);
    if (w->display_id)
        the_display()->destroy_surface(w->display_id);
    if (w->menu && !(w->style & WS_CHILD))
        DestroyMenu(w->menu);
    // Comes last because it ends the object; all the steps above still read w.
    windows.remove(w->handle);
}

} // namespace

// Order of the end: owned windows, hiding, focus, WM_DESTROY downwards, then WM_NCDESTROY and
// freeing upwards. Answers FALSE for an unknown window or one whose destruction is already under
// way.
BOOL DestroyWindow(HWND hwnd)
{
    Window *w = window_of(hwnd);
    if (!w || w->destroying)
        return FALSE;
    bool child = w->style & WS_CHILD;
    if (!child) {
        // Gathered first, since each destruction erases from top_levels. Windows owned by these go
        // the same way through the recursive call.
        std::vector<HWND> owned;
        for (HWND t : top_levels)
            if (Window *tw = window_of(t); tw && tw->owner == hwnd)
                owned.push_back(t);
        for (HWND o : owned)
            DestroyWindow(o);
        // The owned windows' procedures may have destroyed this one.
        if (!(w = window_of(hwnd)) || w->destroying)
            return FALSE;
    }
    // Set before the hiding and the messages below, any of which may lead back into DestroyWindow
    // for the same handle.
    w->destroying = true;
    if (w->visible) {
        // A child disappears without WM_SHOWWINDOW: its flag is cleared and its old place handed
        // to the parent for repainting. A top-level window goes through ShowWindow, which sends
        // the message and hides the surface.
        if (child) {
            w->visible = false;
            RECT r = w->rect;
            invalidate_uncovered(window_of(w->parent), &r, hwnd);
        } else {
            ShowWindow(hwnd, SW_HIDE);
        }
    }
    if ((w = window_of(hwnd)))
        focus_forget(w);
    if ((w = window_of(hwnd)))
        send_destroy(w);
    if ((w = window_of(hwnd)))
        free_window(w);
    return TRUE;
}

// Only top-level windows are gathered; children go with them. The IsWindow test skips owned
// windows that went with their owner.
void destroy_task_windows(Task *task)
{
    std::vector<HWND> mine;
    for (HWND t : top_levels)
        if (Window *tw = window_of(t); tw && tw->task == task)
            mine.push_back(t);
    for (HWND t : mine)
        if (IsWindow(t))
            DestroyWindow(t);
}

// Drops everything without sending a message. Windows go before classes because each window points
// at its class.
void forget_all_windows()
{
    windows.clear();
    top_levels.clear();
    default_slot = 0;
    forget_classes();
}

// UnregisterClass asks this first, so that no window is left with a pointer to an erased class.
bool class_in_use(const WndClass *cls)
{
    bool in_use = false;
    windows.each([&](const Window *w) { in_use = in_use || w->cls == cls; });
    return in_use;
}

BOOL IsWindow(HWND hwnd)
{
    return window_of(hwnd) != nullptr;
}

// ---- showing -------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd_show)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    // The answer is the earlier visibility, not success: showing a hidden window returns FALSE.
    bool was = w->visible;
    // Every command except SW_HIDE counts as showing.
    bool show = cmd_show != SW_HIDE;
    // No change means no message and no repaint; a top-level window that is already visible may
    // still be activated.
    if (show == was) {
        if (show && !(w->style & WS_CHILD) && cmd_show != SW_SHOWNA && cmd_show != SW_SHOWNOACTIVATE &&
            cmd_show != SW_SHOWMINNOACTIVE)
            activate(w, WA_ACTIVE);
        return was;
    }
    // Sent before the state changes, so the procedure still finds the old visibility.
    send(w, WM_SHOWWINDOW, show, 0);
    if (!(w = window_of(hwnd)))
        return was;
    w->visible = show;
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    bool child = w->style & WS_CHILD;
    if (show) {
        w->frame = true;
        invalidate(w, nullptr, true);
        if (!child) {
            the_display()->show(w->display_id, true);
            // A window activated while hidden (a focus set at WM_CREATE)
            // takes the desktop's keyboard focus now that it can.
            if (cmd_show != SW_SHOWNA && cmd_show != SW_SHOWNOACTIVATE && cmd_show != SW_SHOWMINNOACTIVE) {
                if (active_window() == hwnd)
                    the_display()->raise_and_focus(w->display_id);
                else
                    activate(w, WA_ACTIVE);
            }
        }
    } else {
        clear_update(w);
        if (child) {
            RECT r = w->rect;
            invalidate_uncovered(window_of(w->parent), &r, hwnd);
            focus_forget(w);
        } else {
            the_display()->show(w->display_id, false);
            focus_forget(w);
        }
    }
    return was;
}

BOOL IsIconic(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && (w->style & WS_MINIMIZE);
}

BOOL IsWindowVisible(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && really_visible(w);
}

// ---- the tree ------------------------------------------------------------


HWND GetParent(HWND hwnd)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    // For a top-level window the answer is its owner, 0 when it has none.
    return (w->style & WS_CHILD) ? w->parent : w->owner;
}

HWND GetWindow(HWND hwnd, UINT relation)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    if (relation == GW_CHILD)
        return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER)
        return (w->style & WS_CHILD) ? 0 : w->owner;
    const std::vector<HWND> *list = &top_levels;
    // Siblings are the parent's children, or all top-level windows when there is no parent.
    if ((w->style & WS_CHILD) && w->parent)
        list = &window_of(w->parent)->children;
    auto it = std::find(list->begin(), list->end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return list->front();
    case GW_HWNDLAST:
        return list->back();
    case GW_HWNDNEXT:
        // With siblings 5, 6, 7 the next of 6 is 7 and the previous is 5; the next of 7 and the
        // previous of 5 are 0.
        return it + 1 < list->end() ? *(it + 1) : 0;
    case GW_HWNDPREV:
        return it > list->begin() ? *(it - 1) : 0;
    }
    return 0;
}

// True at any depth below parent. A window is not its own child, and an owned window is not a
// child of its owner.
BOOL IsChild(HWND parent, HWND hwnd)
{
    Window *w = window_of(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = window_of(w->parent);
    }
    return FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    Window *w = window_of(hwnd);
    if (!w)
        return FALSE;
    // The answer tells whether the window was disabled before, not whether the call succeeded.
    bool was_disabled = !w->enabled;
    if (w->enabled == (enable != 0))
        return was_disabled;
    w->enabled = enable != 0;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    // A disabled window must not keep the keyboard, nor may a control inside it. SetFocus runs
    // window procedures, hence the look-up after it.
    if (!enable) {
        HWND f = GetFocus();
        if (f && (f == hwnd || IsChild(hwnd, f)))
            SetFocus(0);
        if (!(w = window_of(hwnd)))
            return was_disabled;
    }
    send(w, WM_ENABLE, enable != 0, 0);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && w->enabled;
}

// ---- text, longs and words ---------------------------------------------------

void SetWindowText(HWND hwnd, LPCSTR text)
{
    // The cast selects the pointer overload of SendMessage; a null text becomes an empty one.
    SendMessage(hwnd, WM_SETTEXT, 0, (const void *)(text ? text : ""));
}

int GetWindowText(HWND hwnd, LPSTR buffer, int max_count)
{
    if (!buffer || max_count <= 0)
        return 0;
    // Leaves a valid empty string even when the procedure does not answer WM_GETTEXT.
    buffer[0] = 0;
    return (int)SendMessage(hwnd, WM_GETTEXT, (WPARAM)max_count, (void *)buffer);
}

int GetWindowTextLength(HWND hwnd)
{
    return (int)SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

LONG GetWindowLong(HWND hwnd, int index)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWL_WNDPROC:
        return (LONG)w->proc;
    case GWL_STYLE:
        return (LONG)w->style;
    case DWL_MSGRESULT:
        return w->dialog_result;
    }
    return 0;
}

LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    // The old value lets a program that replaces the procedure pass messages on to the former one
    // with CallWindowProc.
    LONG old = GetWindowLong(hwnd, index);
    switch (index) {
    case GWL_WNDPROC:
        w->proc = (FARPROC)value;
        break;
    case GWL_STYLE:
        // Changes the style bits alone; ShowWindow and EnableWindow are what move visible and
        // enabled together with them.
        w->style = (DWORD)value;
        break;
    case DWL_MSGRESULT:
        w->dialog_result = value;
        break;
    }
    return old;
}

WORD GetWindowWord(HWND hwnd, int index)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (index) {
    case GWW_ID:
        return w->id;
    case GWW_HINSTANCE:
        return w->instance;
    case GWW_HWNDPARENT:
        return GetParent(hwnd);
    }
    return 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    WORD old = GetWindowWord(hwnd, index);
    // The parent can be read through GetWindowWord but not set here; other indexes change nothing.
    if (index == GWW_ID)
        w->id = value;
    else if (index == GWW_HINSTANCE)
        w->instance = value;
    return old;
}

int GetDlgCtrlID(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w ? w->id : 0;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Window *w = window_of(dialog);
    if (!w)
        return 0;
    // Looks at direct children only, and the first created wins when ids repeat. The id is cut to
    // 16 bits, so -1 finds 65535.
    for (HWND c : w->children)
        if (Window *cw = window_of(c); cw && cw->id == (WORD)id)
            return c;
    return 0;
}

void *control_state(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w ? w->state : nullptr;
}

// Stores the bare pointer and does not free the one it replaces; that is left to the caller.
void set_control_state(HWND hwnd, void *state)
{
    if (Window *w = window_of(hwnd))
        w->state = state;
}

// This is the live list: copy it before calling anything that can create or destroy windows.
const std::vector<HWND> &top_level_windows()
{
    return top_levels;
}
