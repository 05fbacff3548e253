// Messages: the per-task queues of posted and input messages, the quit flag
// and the paint that comes only when nothing else waits (so a flood of sends
// never starves the input); SendMessage as a direct, re-entrant call; window
// procedures and procedure instances as 32-bit tokens; pointers in lParam as
// tokens that live exactly as long as the call carrying them; and the observer that sees every message reach a
// window procedure.
#include <cstring>

#include "platform/dos/rtl.h"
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
// A pointer sent in lParam is lent to one procedure call: it gets a fresh
// token that only a call at that depth answers, so the token is valid
// exactly while that call runs and an integer lParam (any other call) is
// never taken for it. A procedure passing the lParam it got on to another
// procedure (DefWindowProc, CallWindowProc of a subclass) lends the pointer
// on with it.
struct Lent {
    LPARAM token;
    const void *pointer;
    int depth; // the call depth of the procedure it is lent to
    const Lent *outer;
};
// Per thread, as the depth of procedure calls: the test driver runs its
// tasks on threads of their own.
thread_local const Lent *lent = nullptr;
thread_local int proc_depth = 0;
uint32_t pointer_serial = 0;
constexpr LPARAM pointer_tag = 0x40000000;

LPARAM new_token()
{
    pointer_serial = (pointer_serial + 1) & 0x3FFFFFFF;
    if (!pointer_serial)
        pointer_serial = 1;
    return pointer_tag | (LPARAM)pointer_serial;
}

bool token_live(LPARAM lParam)
{
    for (const Lent *l = lent; l; l = l->outer)
        if (l->token == lParam)
            return true;
    return false;
}

// The messages whose lParam is a pointer.
bool pointer_message(UINT message)
{
    switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case EM_REPLACESEL:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_GETTEXT:
    case LB_SELECTSTRING:
    case LB_FINDSTRING:
    case LB_DIR:
        return true;
    }
    return false;
}

// ---- state ----
Task *running = nullptr;
Instance *instance_now = nullptr;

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

// Waits until something may have arrived, or a timer is due. true when the
// display ended the wait with nothing to handle, after which the caller's
// loop is to look at its state again.
bool wait_for_input(int timeout_ms)
{
    // The user may act while the program waits: a folder kept open for the
    // next file may be renamed or on a disk that was swapped.
    rtl_forget_directory();
    display::Display *d = the_display();
    d->flush();
    display::Event e;
    if (!d->wait(&e, timeout_ms))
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
        if (t->quit || session_ended()) {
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
        if (timer_message(t, msg, hwnd, first, last, remove))
            return true;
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
        if (wait_for_input(timer_wait_ms(t))) {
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

void *PtrFromLParam(LPARAM lParam)
{
    const Lent *l = lent;
    return l && l->depth == proc_depth && l->token == lParam ? const_cast<void *>(l->pointer) : nullptr;
}

// ---- calling procedures --------------------------------------------------------

namespace {

// Runs the procedure as part of the window's task and instance: its
// PostQuitMessage, posted messages and local heap are the window's. `along`:
// the pointer lent to this call, or null.
inline LRESULT run_proc(const ProcEntry *e, Window *w, UINT message, WPARAM wParam, LPARAM lParam,
                        const Lent *along, int sent)
{
    if (observer)
        observer(w->handle, message, wParam, lParam, sent, proc_depth);
    Instance *saved = instance_now;
    Task *saved_task = running;
    if (w->task)
        running = w->task;
    if (Instance *inst = instance_of(e->instance ? e->instance : w->instance))
        instance_now = inst;
    proc_depth++;
    if (along)
        lent = along;
    LRESULT r = e->fn(w->handle, message, wParam, lParam);
    if (along)
        lent = along->outer;
    proc_depth--;
    instance_now = saved;
    running = saved_task;
    return r;
}

} // namespace

LRESULT call_proc(FARPROC proc, Window *w, UINT message, WPARAM wParam, LPARAM lParam, int sent)
{
    ProcEntry *e = proc_entry(proc);
    if (!e || !w)
        return 0;
    const Lent *l = lent;
    if (sent && l && l->token == lParam && l->depth == proc_depth) {
        Lent along{lParam, l->pointer, proc_depth + 1, l};
        return run_proc(e, w, message, wParam, lParam, &along, sent);
    }
    return run_proc(e, w, message, wParam, lParam, nullptr, sent);
}

LRESULT call_proc_pointer(FARPROC proc, Window *w, UINT message, WPARAM wParam, const void *pointer)
{
    ProcEntry *e = proc_entry(proc);
    if (!e || !w)
        return 0;
    if (!pointer)
        return run_proc(e, w, message, wParam, 0, nullptr, 1);
    Lent along{new_token(), pointer, proc_depth + 1, lent};
    return run_proc(e, w, message, wParam, along.token, &along, 1);
}

LRESULT send(Window *w, UINT message, WPARAM wParam, LPARAM lParam)
{
    return call_proc(w->proc, w, message, wParam, lParam, 1);
}

LRESULT send_pointer(Window *w, UINT message, WPARAM wParam, const void *pointer)
{
    return call_proc_pointer(w->proc, w, message, wParam, pointer);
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
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return call_proc_pointer(w->proc, w, message, wParam, pointer);
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return call_proc(proc, w, message, wParam, lParam, 1);
}

LRESULT CallWindowProc(FARPROC proc, HWND hwnd, UINT message, WPARAM wParam, const void *pointer)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    return call_proc_pointer(proc, w, message, wParam, pointer);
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
    if (t && t->posted.empty() && t->input.empty() && !t->quit && !session_ended() && !t->paint_pending &&
        timer_wait_ms(t) != 0 && !take_display_event()) {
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
    while (t->posted.empty() && t->input.empty() && !t->quit && !session_ended() && !next_to_paint(t) &&
           timer_wait_ms(t) != 0)
        if (!take_display_event() && wait_for_input(timer_wait_ms(t)))
            return;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A pointer would outlive the call that lent it: refused.
    if ((lParam && pointer_message(message)) || token_live(lParam))
        return FALSE;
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
    reset_timers();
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
