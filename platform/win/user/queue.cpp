// Messages: the per-task queues of posted and input messages, the quit flag
// and the paint that comes only when nothing else waits (so a flood of sends
// never starves the input); SendMessage as a direct, re-entrant call; window
// procedures and procedure instances as 32-bit tokens; pointers in lParam as
// short-lived tokens; and the observer that sees every message reach a
// window procedure.
#include <cstring>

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
int proc_depth = 0;

MessageObserver observer = nullptr;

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

// Waits until something may have arrived. true when the display ended the
// wait with nothing to handle, after which the caller's loop is to look at
// its state again.
bool wait_for_input()
{
    display::Display *d = the_display();
    d->flush();
    display::Event e;
    if (!d->wait(&e, -1))
        return false;
    if (e.type == display::EventType::none)
        return true;
    process_event(e);
    return false;
}

// `idled`: the display was told already that a look without waiting found
// nothing.
bool get_or_peek(MSG *msg, HWND hwnd, UINT first, UINT last, bool remove, bool wait, bool idled)
{
    Task *t = running;
    if (!t)
        return false;
    for (;;) {
        if (take(t->posted, msg, hwnd, first, last, remove))
            return true;
        if (take(t->input, msg, hwnd, first, last, remove)) {
            note_message_time(msg->time);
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
                msg->time = GetMessageTime();
                return true;
            }
        }
        if (!wait) {
            // The display may bring input while idle (the test driver's
            // click on Cancel); it is looked for once more before the answer
            // is "nothing".
            if (!idled) {
                idled = true;
                if (the_display()->idle())
                    continue;
            }
            return false;
        }
        if (wait_for_input()) {
            // A WM_NULL lets a modal loop see that its state may have
            // changed (the test driver answered it).
            std::memset(msg, 0, sizeof *msg);
            return true;
        }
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
    if (observer)
        observer(w->handle, message, wParam, lParam, sent, proc_depth);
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
    if (!get_or_peek(msg, hwnd, first, last, true, true, false))
        return FALSE;
    update_keys(*msg);
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG *msg, HWND hwnd, UINT first, UINT last, UINT remove)
{
    Task *t = running;
    // Nothing posted, no input, no display event, no quit and nothing to
    // paint: the common answer of a work loop's pump, kept cheap.
    bool idled = false;
    if (t && t->posted.empty() && t->input.empty() && !t->quit && !t->paint_pending && !take_display_event()) {
        if (!the_display()->idle())
            return FALSE;
        idled = true;
    }
    if (!get_or_peek(msg, hwnd, first, last, remove & PM_REMOVE, false, idled))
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
        if (!take_display_event() && wait_for_input())
            return;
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
    m.time = GetMessageTime();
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

void set_current_instance(Instance *instance)
{
    instance_now = instance;
}

void reset_queues()
{
    focus_reset();
    input_reset();
    observer = nullptr;
    procs.clear();
}

DWORD GetTickCount(void)
{
    display::Display *d = the_display();
    return d ? d->now() : 0;
}

void set_message_observer(MessageObserver o)
{
    observer = o;
}
