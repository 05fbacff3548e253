// Messages: the per-task queues of posted and input messages, the quit flag
// and the paint that comes only when nothing else waits; SendMessage as a
// direct, re-entrant call; window procedures and procedure instances as
// 32-bit tokens; pointers in lParam as short-lived tokens; input events of
// the display turned into messages at the moment a task asks for one (so
// keys follow the focus as it moves); focus, activation, capture and the
// key state; and the hand-off between tasks and the test driver, which lets
// exactly one thread run at a time.
#include <condition_variable>
#include <functional>
#include <cstring>
#include <mutex>

#include "platform/win/test_driver.h"
#include "platform/win/user/driver_hooks.h"
#include "platform/win/user/user_internal.h"

namespace {

// ---- procedure tokens ----
struct ProcEntry {
    WINDOWPROC fn = nullptr;
    HINSTANCE instance = 0; // a procedure instance's, 0 for a plain procedure
    bool used = false;
};
std::vector<ProcEntry> procs;
constexpr FARPROC proc_base = 0x00FE0000;

ProcEntry *proc_entry(FARPROC token)
{
    if (token < proc_base || token - proc_base >= procs.size())
        return nullptr;
    ProcEntry *e = &procs[token - proc_base];
    return e->used ? e : nullptr;
}

// ---- pointer tokens ----
struct PointerSlot {
    const void *pointer = nullptr;
    uint32_t serial = 0;
};
constexpr uint32_t pointer_slots = 4096;
PointerSlot pointers[pointer_slots];
uint32_t pointer_serial = 0;
constexpr LPARAM pointer_tag = 0x40000000;

// ---- state ----
Task *running = nullptr;
Instance *instance_now = nullptr;
HWND focus = 0;
HWND active = 0;
HWND capture = 0;
bool setting_focus = false;
BYTE keys[256];
DWORD message_time = 0;
int proc_depth = 0;

// The last button press, for double clicks.
HWND last_click_window = 0;
DWORD last_click_time = 0;
int last_click_x = -100, last_click_y = -100;
bool last_was_double = false;

// Message recording for the test driver.
bool recording = false;
HWND record_only = 0;
std::vector<MessageRecord> records;

// ---- hand-off ----
// Never destroyed: task threads that did not end stay waiting on them.
std::mutex &baton = *new std::mutex;
std::condition_variable &turn_changed = *new std::condition_variable;
Task *turn = nullptr; // the task whose thread may run; null: the driver's
bool driver_mode = false;
std::function<void()> peek_hook;
bool in_peek_hook = false;

bool match(const MSG &m, HWND hwnd, UINT first, UINT last)
{
    if (hwnd && m.hwnd != hwnd && !IsChild(hwnd, m.hwnd))
        return false;
    if (first == 0 && last == 0)
        return true;
    return m.message >= first && m.message <= last;
}

bool take(std::deque<MSG> &q, MSG *msg, HWND hwnd, UINT first, UINT last, bool remove)
{
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!match(*it, hwnd, first, last))
            continue;
        *msg = *it;
        if (remove)
            q.erase(it);
        return true;
    }
    return false;
}

void update_keys(const MSG &m)
{
    UINT vk = m.wParam & 0xFF;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!(keys[vk] & 0x80))
            keys[vk] ^= 0x01;
        keys[vk] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        keys[vk] &= ~0x80;
        break;
    }
}

void queue_input(Window *w, UINT message, WPARAM wParam, LPARAM lParam, const display::Event &e)
{
    MSG m{};
    m.hwnd = w->handle;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = e.time;
    Window *top = top_of(w);
    m.pt.x = (int16_t)(top->rect.left + e.x);
    m.pt.y = (int16_t)(top->rect.top + e.y);
    Task *t = w->task ? w->task : running;
    if (t)
        t->input.push_back(m);
}

Window *top_by_display(int id)
{
    for (HWND h : top_level_windows())
        if (Window *w = window_of(h); w && w->display_id == id)
            return w;
    return nullptr;
}

void mouse_event(const display::Event &e)
{
    Window *top = top_by_display(e.surface);
    if (!top)
        return;
    Window *target = nullptr;
    if (Window *sd = scroll_dragging()) {
        scroll_mouse(sd, e.type == display::EventType::mouse_up ? WM_LBUTTONUP : WM_MOUSEMOVE, e.x, e.y);
        return;
    }
    if (capture && window_of(capture))
        target = window_of(capture);
    else
        target = window_of(window_from_surface_point(top, e.x, e.y));
    if (!target)
        return;
    Window *ttop = top_of(target);
    display::Rect c = surface_client(target);
    display::Rect origin = surface_client(target);
    int cx = e.x - origin.left, cy = e.y - origin.top;
    if (capture && ttop != top) {
        // Captured moves over another window arrive in the captor's coordinates.
        cx = top->rect.left + e.x - (ttop->rect.left + origin.left);
        cy = top->rect.top + e.y - (ttop->rect.top + origin.top);
    }
    bool in_client = capture || (e.x >= c.left && e.x < c.right && e.y >= c.top && e.y < c.bottom);
    WPARAM flags = 0;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    if (e.type == display::EventType::mouse_move) {
        if (keys[VK_LBUTTON] & 0x80)
            flags |= MK_LBUTTON;
        if (in_client)
            queue_input(target, WM_MOUSEMOVE, flags, MAKELONG(cx, cy), e);
        return;
    }
    bool down = e.type == display::EventType::mouse_down;
    bool left = e.button != 3;
    if (left) {
        if (down)
            keys[VK_LBUTTON] |= 0x80;
        else
            keys[VK_LBUTTON] &= ~0x80;
    }
    if (down) {
        // A press on a window disabled by a modal dialog goes nowhere.
        Window *t = top_of(target);
        if (!t->enabled || !target->enabled) {
            MessageBeep(0);
            return;
        }
        if (active != t->handle)
            activate(t, WA_CLICKACTIVE);
        if (!IsWindow(target->handle))
            return;
    }
    bool dbl = false;
    if (down && left) {
        int dist = GetSystemMetrics(SM_CXDOUBLECLK);
        dbl = !last_was_double && last_click_window == target->handle && e.time - last_click_time <= 500 &&
              std::abs(e.x - last_click_x) <= dist && std::abs(e.y - last_click_y) <= dist;
        last_was_double = dbl;
        last_click_window = target->handle;
        last_click_time = e.time;
        last_click_x = e.x;
        last_click_y = e.y;
    }
    if (!in_client) {
        int hit = hit_test(target, e.x, e.y);
        if (!left)
            return;
        UINT m = down ? (dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCLBUTTONUP;
        POINT p{(int16_t)(top->rect.left + e.x), (int16_t)(top->rect.top + e.y)};
        queue_input(target, m, (WPARAM)hit, MAKELONG(p.x, p.y), e);
        return;
    }
    UINT m;
    if (left) {
        if (down && dbl && (target->cls->style & CS_DBLCLKS))
            m = WM_LBUTTONDBLCLK;
        else
            m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (down)
            flags |= MK_LBUTTON;
    } else {
        m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
    queue_input(target, m, flags, MAKELONG(cx, cy), e);
}

void key_event(const display::Event &e)
{
    bool down = e.type == display::EventType::key_down;
    UINT vk = e.key & 0xFF;
    if (down && menu_open() && menu_route_key(vk))
        return;
    Window *target = focus ? window_of(focus) : nullptr;
    if (!target && active)
        target = window_of(active);
    if (!target) {
        if (!down)
            keys[vk] &= ~0x80;
        return;
    }
    bool alt = (keys[VK_MENU] & 0x80) || vk == VK_MENU;
    if (vk == VK_MENU && !down)
        alt = true;
    UINT m = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    DWORD l = 1;
    if (alt)
        l |= 1u << 29;
    if (!down)
        l |= (1u << 30) | (1u << 31);
    else if (keys[vk] & 0x80)
        l |= 1u << 30;
    MSG probe{};
    probe.message = m;
    probe.wParam = (WPARAM)vk;
    update_keys(probe);
    queue_input(target, m, (WPARAM)vk, (LPARAM)l, e);
}

// Turns one display event into messages.
void process_event(const display::Event &e)
{
    display::Display *d = the_display();
    message_time = e.time;
    switch (e.type) {
    case display::EventType::mouse_down:
    case display::EventType::mouse_up:
    case display::EventType::mouse_move:
        if (!menu_open() || !menu_route_mouse(e))
            mouse_event(e);
        break;
    case display::EventType::key_down:
    case display::EventType::key_up:
        key_event(e);
        break;
    case display::EventType::close:
        if (Window *top = top_by_display(e.surface)) {
            MSG m{};
            m.hwnd = top->handle;
            m.message = WM_SYSCOMMAND;
            m.wParam = SC_CLOSE;
            m.time = e.time;
            if (top->task)
                top->task->input.push_back(m);
        }
        break;
    case display::EventType::expose:
        if (Window *top = top_by_display(e.surface))
            d->present(top->display_id, {e.x, e.y, e.x + e.width, e.y + e.height});
        break;
    case display::EventType::moved:
        if (Window *top = top_by_display(e.surface)) {
            int w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
            SetRect(&top->rect, e.x, e.y, e.x + w, e.y + h);
        }
        break;
    default:
        break;
    }
}

// Takes one event of the display, if one waits. false when there was none.
bool take_display_event()
{
    display::Display *d = the_display();
    display::Event e;
    if (!d || !d->poll(&e))
        return false;
    process_event(e);
    return true;
}

// Waits until something may have arrived for the task.
void wait_for_input(Task *t)
{
    if (driver_mode) {
        task_yield(t);
        return;
    }
    display::Display *d = the_display();
    d->flush();
    display::Event e;
    if (d->wait(&e, -1))
        process_event(e);
}

bool get_or_peek(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove, bool wait)
{
    Task *t = running;
    if (!t)
        return false;
    for (;;) {
        if (take(t->posted, msg, hwnd, first, last, remove))
            return true;
        if (take(t->input, msg, hwnd, first, last, remove)) {
            message_time = msg->time;
            return true;
        }
        if (take_display_event())
            continue;
        if (t->quit) {
            std::memset(msg, 0, sizeof *msg);
            msg->message = WM_QUIT;
            msg->wParam = (WPARAM)t->quit_code;
            if (remove)
                t->quit = false;
            return true;
        }
        if (t->paint_pending) {
            HWND p = next_to_paint(t);
            if (p && (!hwnd || p == hwnd || IsChild(hwnd, p)) &&
                (first == 0 && last == 0 ? true : WM_PAINT >= first && WM_PAINT <= last)) {
                std::memset(msg, 0, sizeof *msg);
                msg->hwnd = p;
                msg->message = WM_PAINT;
                msg->time = message_time;
                return true;
            }
        }
        if (!wait) {
            peek_found_nothing(t);
            if (!t->posted.empty() || !t->input.empty() || t->quit)
                continue;
            return false;
        }
        wait_for_input(t);
    }
}

} // namespace

// ---- tokens -----------------------------------------------------------------

FARPROC proc_token(WINDOWPROC fn, HINSTANCE instance)
{
    if (!fn)
        return 0;
    if (!instance)
        for (size_t i = 0; i < procs.size(); i++)
            if (procs[i].used && procs[i].fn == fn && !procs[i].instance)
                return (FARPROC)(proc_base + i);
    size_t i = 0;
    while (i < procs.size() && procs[i].used)
        i++;
    if (i == procs.size()) {
        if (procs.size() >= 0xFFFF)
            return 0;
        procs.emplace_back();
    }
    procs[i] = ProcEntry{fn, instance, true};
    return (FARPROC)(proc_base + i);
}

FARPROC MakeProcInstance(WINDOWPROC proc, HINSTANCE instance)
{
    return proc_token(proc, instance ? instance : 1);
}

void FreeProcInstance(FARPROC proc)
{
    if (ProcEntry *e = proc_entry(proc); e && e->instance)
        *e = ProcEntry();
}

LPARAM LParamFromPtr(const void *pointer)
{
    if (!pointer)
        return 0;
    uint32_t serial = ++pointer_serial & 0x3FFFFFFF;
    if (serial == 0)
        serial = ++pointer_serial & 0x3FFFFFFF;
    PointerSlot &s = pointers[serial % pointer_slots];
    s.pointer = pointer;
    s.serial = serial;
    return pointer_tag | (LPARAM)serial;
}

void *PtrFromLParam(LPARAM lParam)
{
    if (!(lParam & pointer_tag) || lParam < 0)
        return nullptr;
    uint32_t serial = (uint32_t)lParam & 0x3FFFFFFF;
    const PointerSlot &s = pointers[serial % pointer_slots];
    return s.serial == serial ? const_cast<void *>(s.pointer) : nullptr;
}

// ---- calling procedures --------------------------------------------------------

LRESULT call_proc(FARPROC proc, Window *w, UINT message, WPARAM wParam, LPARAM lParam, int sent)
{
    ProcEntry *e = proc_entry(proc);
    if (!e || !w)
        return 0;
    if (recording && (!record_only || record_only == w->handle))
        records.push_back(MessageRecord{w->handle, message, wParam, lParam, sent, proc_depth});
    // The procedure runs as part of the window's task and instance: its
    // PostQuitMessage, posted messages and local heap are the window's.
    Instance *saved = instance_now;
    Task *saved_task = running;
    if (w->task)
        running = w->task;
    if (Instance *inst = instance_of(e->instance ? e->instance : w->instance))
        instance_now = inst;
    proc_depth++;
    LRESULT r = e->fn(w->handle, message, wParam, lParam);
    proc_depth--;
    instance_now = saved;
    running = saved_task;
    return r;
}

LRESULT send(Window *w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return call_proc(w->proc, w, message, wParam, lParam, 1);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return call_proc(w->proc, w, message, wParam, lParam, 1);
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, const void *pointer)
{
    return SendMessage(hwnd, message, wParam, LParamFromPtr(pointer));
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return call_proc(proc, w, message, wParam, lParam, 1);
}

// ---- queues ----------------------------------------------------------------------

BOOL GetMessage(MSG *msg, HWND hwnd, UINT first, UINT last)
{
    if (!get_or_peek(msg, hwnd, first, last, true, true))
        return FALSE;
    update_keys(*msg);
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    Task *t = running;
    // Nothing posted, no input, no display event, no quit and nothing to
    // paint: the common answer of a work loop's pump, kept cheap.
    if (t && t->posted.empty() && t->input.empty() && !t->quit && !t->paint_pending && !peek_hook_set() &&
        !take_display_event())
        return FALSE;
    if (!get_or_peek(msg, hwnd, first, last, remove & PM_REMOVE, false))
        return FALSE;
    if (remove & PM_REMOVE)
        update_keys(*msg);
    return TRUE;
}

void WaitMessage(void)
{
    Task *t = running;
    if (!t)
        return;
    while (t->posted.empty() && t->input.empty() && !t->quit && !next_to_paint(t))
        if (!take_display_event())
            wait_for_input(t);
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Task *t = running;
    if (hwnd) {
        Window *w = window_of(hwnd);
        if (!w)
            return FALSE;
        t = w->task ? w->task : running;
    }
    if (!t)
        return FALSE;
    MSG m{};
    m.hwnd = hwnd;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = message_time;
    t->posted.push_back(m);
    return TRUE;
}

void PostQuitMessage(int exit_code)
{
    if (Task *t = running) {
        t->quit = true;
        t->quit_code = exit_code;
    }
}

LONG DispatchMessage(const MSG *msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    Window *w = window_of(msg->hwnd);
    if (!w)
        return 0;
    return call_proc(w->proc, w, msg->message, msg->wParam, msg->lParam, 0);
}

namespace {

// The character of a key on a US keyboard, with or without Shift.
int key_char(UINT vk, bool shift, bool caps)
{
    if (vk >= 'A' && vk <= 'Z')
        return (shift != caps) ? (int)vk : (int)vk + 32;
    static const char digits[] = "0123456789", shifted[] = ")!@#$%^&*(";
    if (vk >= '0' && vk <= '9')
        return shift ? shifted[vk - '0'] : digits[vk - '0'];
    struct Oem {
        UINT vk;
        char plain, shift;
    };
    static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                              {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                              {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    for (const Oem &o : oem)
        if (o.vk == vk)
            return shift ? o.shift : o.plain;
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case 0x6A:
        return '*';
    case 0x6B:
        return '+';
    case 0x6D:
        return '-';
    case 0x6E:
        return '.';
    case 0x6F:
        return '/';
    }
    if (vk >= 0x60 && vk <= 0x69)
        return '0' + (int)(vk - 0x60);
    return 0;
}

} // namespace

BOOL TranslateMessage(const MSG *msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    if (keys[VK_CONTROL] & 0x80)
        return FALSE;
    int c = key_char(msg->wParam, keys[VK_SHIFT] & 0x80, keys[VK_CAPITAL] & 0x01);
    if (!c)
        return FALSE;
    PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (WPARAM)c, msg->lParam);
    return TRUE;
}

DWORD GetMessageTime(void)
{
    return message_time;
}

DWORD GetTickCount(void)
{
    display::Display *d = the_display();
    return d ? d->now() : 0;
}

int16_t GetKeyState(int virtual_key)
{
    BYTE k = keys[virtual_key & 0xFF];
    return (int16_t)((k & 0x80 ? 0xFF80 : 0) | (k & 0x01));
}

// ---- focus, activation, capture ---------------------------------------------------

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
    HWND old = active;
    active = top->handle;
    if (Window *ow = window_of(old)) {
        send(ow, WM_NCACTIVATE, FALSE, 0);
        send(ow, WM_ACTIVATE, WA_INACTIVE, MAKELONG(top->handle, 0));
    }
    if (!IsWindow(top->handle) || active != top->handle)
        return;
    if (top->display_id)
        the_display()->raise_and_focus(top->display_id);
    send(top, WM_NCACTIVATE, TRUE, 0);
    send(top, WM_ACTIVATE, (WPARAM)how, MAKELONG(old, 0));
}

bool focus_being_set()
{
    return setting_focus;
}

// A window goes away or is hidden: the focus, activation and capture that lie
// in it move on (the focus to the parent, the activation to the owner).
void focus_forget(Window *w)
{
    HWND h = w->handle;
    if (capture && (capture == h || IsChild(h, capture)))
        capture = 0;
    if (last_click_window == h)
        last_click_window = 0;
    bool child = w->style & WS_CHILD;
    if (focus && (focus == h || IsChild(h, focus))) {
        Window *p = child ? window_of(w->parent) : nullptr;
        if (p && !p->destroying && really_visible(p))
            SetFocus(p->handle);
        else
            SetFocus(0);
        if (focus && (focus == h || IsChild(h, focus)))
            focus = 0;
    }
    if (!child && active == h) {
        active = 0;
        Window *next = w->owner ? window_of(w->owner) : nullptr;
        if (!next || next->destroying || !next->visible) {
            next = nullptr;
            const std::vector<HWND> &tops = top_level_windows();
            for (auto it = tops.rbegin(); it != tops.rend() && !next; ++it) {
                Window *t = window_of(*it);
                if (t && t != w && t->visible && !t->destroying && t->enabled && t->cls->name != "#32768")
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

// ---- tasks -------------------------------------------------------------------------

Task *current_task()
{
    return running;
}

void set_current_task(Task *task)
{
    running = task;
    instance_now = task ? task->instance : nullptr;
}

Instance *current_instance()
{
    return instance_now;
}

void set_driver_mode(bool on)
{
    driver_mode = on;
}

bool in_driver_mode()
{
    return driver_mode;
}

void task_yield(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    t->waiting = true;
    turn = nullptr;
    turn_changed.notify_all();
    turn_changed.wait(lock, [&] { return turn == t; });
    t->waiting = false;
    t->resume = false;
    set_current_task(t);
}

void task_wait_turn(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    turn_changed.wait(lock, [&] { return turn == t; });
    set_current_task(t);
}

void task_done(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    t->finished = true;
    turn = nullptr;
    set_current_task(nullptr);
    turn_changed.notify_all();
}

void run_task_until_yield(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    turn = t;
    turn_changed.notify_all();
    turn_changed.wait(lock, [&] { return turn == nullptr; });
    set_current_task(nullptr);
}

bool task_has_work(Task *t)
{
    if (!t->started)
        return true;
    if (t->finished)
        return false;
    if (!t->waiting)
        return true;
    return t->resume || !t->posted.empty() || !t->input.empty() || t->quit || next_to_paint(t) ||
           display_events_waiting();
}

bool display_events_waiting()
{
    display::Headless *h = nullptr;
    return system_headless(&h) && h->pending() > 0;
}

void set_peek_hook(std::function<void()> hook)
{
    peek_hook = std::move(hook);
}

bool peek_hook_set()
{
    return driver_mode && peek_hook && !in_peek_hook;
}

void peek_found_nothing(Task *t)
{
    if (!peek_hook_set())
        return;
    t->at_peek = true;
    task_yield(t);
}

void call_peek_hook()
{
    if (!peek_hook || in_peek_hook)
        return;
    in_peek_hook = true;
    peek_hook();
    in_peek_hook = false;
}

void reset_queues()
{
    focus = active = capture = 0;
    std::memset(keys, 0, sizeof keys);
    last_click_window = 0;
    last_was_double = false;
    records.clear();
    recording = false;
    procs.clear();
    message_time = 0;
}

void driver_record_messages(int on, HWND hwnd)
{
    recording = on != 0;
    record_only = hwnd;
    if (on)
        records.clear();
}

const std::vector<MessageRecord> &driver_messages(void)
{
    return records;
}
