// The test driver on its own display: tasks on threads of their own with
// strict hand-off (see driven.h), input made as display events
// in window coordinates, modal windows noticed and answered whenever the
// tasks fall idle, and reading of texts, lists and pixels.
#include "testing/test_driver.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "platform/win/dialogs/dialogs.h"
#include "testing/driven.h"
#include "platform/win/gdi/png_writer.h"
#include "platform/win/kernel/process_heap.h"
#include "platform/win/kernel/utf8.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

// One started program. The thread's lambda holds plain pointers to the slot and its task, so both
// must stay at their addresses until the thread has ended; that is why slots are held by
// unique_ptr and not by value in the vector.
struct TaskSlot {
    std::unique_ptr<Task> task;
    std::thread thread;
    // The program gets a writable pointer into this string as its command line, so the string has
    // to outlive the WINMAIN call.
    std::string cmdline;
};

// Kept for the life of the process: a task that never ended keeps its
// thread parked, and a joinable thread must never be destroyed.
std::vector<std::unique_ptr<TaskSlot>> &slots = *new std::vector<std::unique_ptr<TaskSlot>>;
ModalHandler modal_handler;
std::vector<ModalRecord> modal_records;
// Modal windows already recorded. A box left open is met again at each idle moment, and this set
// keeps it from being recorded and offered to the handler twice.
std::set<HWND> modal_seen;
bool started_once = false;
HWND record_only = 0;
// Filled on whichever thread runs a window procedure. It has no lock of its own, because the turn
// passed in driven.cpp lets one thread run at a time.
std::vector<MessageRecord> records;

bool notice_modals();

// The first call sets up the process heap, the display and the modal answerer. The display is
// looked up afresh on each call because driver_screen and driver_reset replace it, so a kept
// pointer would go stale.
display::Headless *headless()
{
    if (!started_once) {
        started_once = true;
        process_heap_setup();
        use_headless(display::make_driven(640, 480));
        set_driver_wait(notice_modals);
    }
    display::Headless *h = nullptr;
    system_headless(&h);
    return h;
}

// Task numbers count from 1, so task 2 is slots[1]; 0 means the task started last. Null for a
// number out of range, or for 0 when nothing was started.
TaskSlot *slot_of(int task)
{
    if (task == 0)
        return slots.empty() ? nullptr : slots.back().get();
    if (task < 1 || task > (int)slots.size())
        return nullptr;
    return slots[(size_t)task - 1].get();
}

// A task marks itself finished as its last step, so join waits just for the thread to return. A
// joined thread is no longer joinable, which makes repeated calls harmless.
void join_finished()
{
    for (auto &s : slots)
        if (s->task->finished && s->thread.joinable())
            s->thread.join();
}

std::string class_of(HWND h)
{
    char name[64];
    GetClassName(h, name, sizeof name);
    return name;
}

// Records a modal window that has just opened and lets the handler answer.
bool notice_modals()
{
    // True only when a modal was given an answer. driver_pump then looks for ready tasks again,
    // while a modal loop on the test's own thread aborts the test on false.
    bool acted = false;
    // The loop walks its own copy of the list, since the handler and the click below can pump, and
    // so open or close windows, while it runs.
    std::vector<HWND> tops = top_level_windows();
    for (HWND h : tops) {
        const ModalInfo *info = modal_info(h);
        if (!info || modal_seen.count(h) || !IsWindowVisible(h))
            continue;
        // Marked before the handler is called: a handler that pumps comes back into this function,
        // and would otherwise be asked about the same window again.
        modal_seen.insert(h);
        ModalRecord r;
        r.message_box = info->message_box;
        r.caption = driver_text(h);
        r.type = info->type;
        r.template_name = info->template_name;
        r.window = h;
        r.owner = info->owner;
        r.answer = 0;
        std::string statics;
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            std::string cls = class_of(c);
            if (cls == "button") {
                r.buttons.push_back(menu_plain_text(driver_text(c)));
                r.button_ids.push_back(GetDlgCtrlID(c));
            } else if (cls == "static" && (GetWindowLong(c, GWL_STYLE) & 0x0F) != SS_ICON) {
                if (!statics.empty())
                    statics += '\n';
                statics += driver_text(c);
            }
        }
        r.text = info->message_box ? info->text : statics;
        if (modal_handler)
            r.answer = modal_handler(r);
        // Stored after the handler, so that the record carries its answer, and before the click,
        // so that a box opened by that click is recorded after this one. A handler that reads
        // driver_modals does not find its own window there yet.
        modal_records.push_back(r);
        if (r.answer) {
            HWND button = GetDlgItem(h, r.answer);
            // A usable button gets a real click. Any other answer, such as IDCANCEL in a box
            // without that button, is posted as the command the button would have sent.
            if (button && IsWindowVisible(button) && IsWindowEnabled(button))
                driver_click(button);
            else
                PostMessage(h, WM_COMMAND, (WPARAM)r.answer, 0);
            acted = true;
        }
    }
    return acted;
}

// Scans in starting order, so the lowest-numbered task with work goes first each time. Null means
// that every task is finished or has nothing to do.
Task *next_ready()
{
    for (auto &s : slots) {
        Task *t = s->task.get();
        if (!t->finished && task_has_work(t))
            return t;
    }
    return nullptr;
}

// The surface and point of a window's client coordinates.
bool surface_point(HWND hwnd, int x, int y, int *surface, int *sx, int *sy)
{
    Window *w = window_of(hwnd);
    if (!w)
        return false;
    // Mouse events name a top-level surface, so a child's point is shifted by where its client
    // area lies on that surface: with the client origin at (10, 30), the point (5, 5) becomes (15,
    // 35).
    Window *top = top_of(w);
    display::Rect c = surface_client(w);
    *surface = top->display_id;
    *sx = c.left + x;
    *sy = c.top + y;
    return true;
}

// The top-level window is checked too: while it is disabled, as under a modal dialog, its controls
// can still have their own enabled flag set, yet a user could not click them.
bool can_click(HWND hwnd)
{
    Window *w = window_of(hwnd);
    return w && really_visible(w) && w->enabled && top_of(w)->enabled;
}

// Just queues the event; nothing reacts until the caller pumps. Button 1 is the left one, 2 the
// middle one.
void inject_mouse(display::EventType type, int surface, int x, int y, int button = 1)
{
    display::Event e;
    e.type = type;
    e.surface = surface;
    e.x = x;
    e.y = y;
    e.button = button;
    headless()->inject(e);
}

void inject_key(display::EventType type, UINT vk)
{
    display::Event e;
    e.type = type;
    e.key = vk;
    headless()->inject(e);
}

void click_surface(int surface, int x, int y, bool twice)
{
    display::Headless *h = headless();
    // A full second separates this click from the last, so the two never pair up as a double
    // click.
    h->advance(1000);
    inject_mouse(display::EventType::mouse_move, surface, x, y);
    inject_mouse(display::EventType::mouse_down, surface, x, y);
    inject_mouse(display::EventType::mouse_up, surface, x, y);
    if (twice) {
        // The first click is handled completely before the second is queued. With the clock at
        // 1000 on entry, the first comes at 2000 and the second at 2050, close enough to count as
        // a double click.
        driver_pump();
        h->advance(50);
        inject_mouse(display::EventType::mouse_down, surface, x, y);
        inject_mouse(display::EventType::mouse_up, surface, x, y);
    }
    driver_pump();
}

// A click (twice: a double click) at a point of a window's client area; 0
// when the window cannot take it.
int click_at(HWND hwnd, int x, int y, bool twice)
{
    int surface, sx, sy;
    if (!can_click(hwnd) || !surface_point(hwnd, x, y, &surface, &sx, &sy))
        return 0;
    click_surface(surface, sx, sy, twice);
    return 1;
}

// Modifiers are released in the reverse order of their pressing. Shift with Control (3) gives
// Shift down, Control down, key down, key up, Control up, Shift up. The events are queued and the
// caller pumps.
void press_key(UINT vk, int modifiers)
{
    if (modifiers & DRIVER_SHIFT)
        inject_key(display::EventType::key_down, VK_SHIFT);
    if (modifiers & DRIVER_CONTROL)
        inject_key(display::EventType::key_down, VK_CONTROL);
    if (modifiers & DRIVER_ALT)
        inject_key(display::EventType::key_down, VK_MENU);
    inject_key(display::EventType::key_down, vk);
    inject_key(display::EventType::key_up, vk);
    if (modifiers & DRIVER_ALT)
        inject_key(display::EventType::key_up, VK_MENU);
    if (modifiers & DRIVER_CONTROL)
        inject_key(display::EventType::key_up, VK_CONTROL);
    if (modifiers & DRIVER_SHIFT)
        inject_key(display::EventType::key_up, VK_SHIFT);
}

// Searches depth first: a child, then its descendants, then its next sibling. When an id occurs
// twice, the first in that order wins; the parent itself is not tested.
HWND find_in(HWND parent, int id)
{
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(c) == id)
            return c;
        if (HWND deeper = find_in(c, id))
            return deeper;
    }
    return 0;
}

} // namespace

int driver_start(WINMAIN_ENTRY entry, const RESOURCETABLE *resources, const char *cmdline, int cmd_show)
{
    headless();
    HINSTANCE previous = 0;
    Instance *inst = instance_new(resources, &previous);
    auto slot = std::make_unique<TaskSlot>();
    slot->task = std::make_unique<Task>();
    Task *t = slot->task.get();
    t->number = (int)slots.size() + 1;
    t->instance = inst;
    inst->task = t;
    slot->cmdline = cmdline ? cmdline : "";
    // Stays valid after the move, since moving the unique_ptr hands over ownership and leaves the
    // slot where it is.
    TaskSlot *raw = slot.get();
    slots.push_back(std::move(slot));
    HINSTANCE handle = inst->handle;
    // The new thread blocks at once in task_wait_turn, and the program begins when driver_pump
    // below gives it the turn. Its windows and instance are released while it still holds the
    // turn; task_done must come last because it gives the turn away for good.
    raw->thread = std::thread([t, raw, entry, handle, previous, cmd_show, inst] {
        task_wait_turn(t);
        t->result = entry(handle, previous, raw->cmdline.data(), cmd_show);
        destroy_task_windows(t);
        instance_free(inst);
        task_done(t);
    });
    driver_pump();
    return t->number;
}

int driver_running(int task)
{
    TaskSlot *s = slot_of(task);
    return s && !s->task->finished;
}

// Each round is a whole driver_pump. The loop stops early once the task has nothing to do, since
// further rounds without new input would change nothing. An unknown task also answers -1.
int driver_wait_exit(int task, int max_rounds)
{
    TaskSlot *s = slot_of(task);
    for (int i = 0; s && i < max_rounds && !s->task->finished; i++) {
        driver_pump();
        if (!task_has_work(s->task.get()))
            break;
    }
    return s && s->task->finished ? s->task->result : -1;
}

int driver_end(int task)
{
    TaskSlot *s = slot_of(task);
    if (!s)
        return -1;
    for (int i = 0; i < 100 && !s->task->finished; i++) {
        // Set again each round because a nested modal loop may have consumed the last quit; after
        // 100 rounds the task is given up.
        s->task->quit = true;
        s->task->quit_code = 0;
        driver_pump();
    }
    join_finished();
    return s->task->finished ? s->task->result : -1;
}

void driver_scale(const char *factor)
{
    gdi::choose_scale(96.0, factor);
}

void driver_screen(int width, int height, double dpi)
{
    // Does the first-use setup now. Otherwise a later call of headless() would do it and put the
    // 640 x 480 display in place of this one.
    headless();
    use_headless(display::make_driven(width, height));
    gdi::choose_scale(dpi, nullptr);
}

void driver_smooth_text(int smooth)
{
    headless();
    gdi::set_smooth_text(smooth != 0);
}

void driver_reset(void)
{
    // Ended while the peek hook and the modal handler are still set, so they can still answer what
    // the programs open on their way out.
    for (size_t i = 0; i < slots.size(); i++)
        driver_end((int)i + 1);
    // Destroying a joinable std::thread terminates the process, so the threads of tasks that would
    // not end are detached.
    for (auto &s : slots)
        if (s->thread.joinable())
            s->thread.detach();
    // Tasks that would not end stay parked on their threads for good.
    for (auto &s : slots)
        if (!s->task->finished)
            s.release();
    // Frees the slots of finished tasks. Those released above are leaked on purpose, because their
    // parked threads still use them.
    slots.clear();
    system_reset();
    set_peek_hook(nullptr);
    modal_handler = nullptr;
    modal_records.clear();
    modal_seen.clear();
    records.clear();
    use_headless(display::make_driven(640, 480));
}

// The heart of the driver: gives the turn to one ready task at a time until none is left. Modal
// windows are looked at when all tasks are idle, and an answer to one starts the search again.
void driver_pump(void)
{
    headless();
    // The bound lets the call return even if a task finds new work forever.
    for (int rounds = 0; rounds < 200000; rounds++) {
        Task *t = next_ready();
        if (!t) {
            if (notice_modals())
                continue;
            break;
        }
        // Must be set before the task runs: task_has_work reports a task that has not started as
        // always having work.
        t->started = true;
        run_task_until_yield(t);
        // The task paused in PeekMessage, not for input. Setting resume makes it count as ready,
        // so it goes on after the hook even if its queue stays empty.
        if (t->at_peek) {
            t->at_peek = false;
            t->resume = true;
            // Inside the hook, the action that pumped has been handled: the
            // hook goes on (with its next action, or by returning).
            if (peek_hook_running())
                return;
            // Actions in the hook call driver_pump again; that inner pump returns above at the
            // next empty peek, and this loop then continues the task.
            call_peek_hook();
        }
        join_finished();
    }
}

void driver_on_peek(std::function<void()> hook)
{
    set_peek_hook(std::move(hook));
}

void driver_advance(uint32_t ms)
{
    headless()->advance(ms);
    // Timers that the new time has made due run before the call returns.
    driver_pump();
}

void driver_follow_real_time(void)
{
    headless()->follow_real_time();
}

DWORD driver_now(void)
{
    return headless()->now();
}

HWND driver_main_window(int task)
{
    TaskSlot *s = slot_of(task);
    if (!s)
        return 0;
    for (HWND h : top_level_windows()) {
        Window *w = window_of(h);
        // Passes over modal windows and menu popups ("#32768" is the system's menu class), so an
        // open dialog or menu is not taken for the main window.
        if (w && w->task == s->task.get() && w->visible && !modal_info(h) && w->cls->name != "#32768")
            return h;
    }
    return 0;
}

HWND driver_active(void)
{
    return GetActiveWindow();
}

HWND driver_focus(void)
{
    return GetFocus();
}

HWND driver_find(int id, HWND within)
{
    if (within)
        return find_in(within, id);
    // The active window goes first, so that an open dialog's control wins over one with the same
    // id in the window behind it.
    if (HWND a = GetActiveWindow())
        if (HWND h = find_in(a, id))
            return h;
    for (HWND t : top_level_windows())
        if (HWND h = find_in(t, id))
            return h;
    return 0;
}

HWND driver_find_top(const char *caption)
{
    for (HWND t : top_level_windows())
        if (driver_text(t) == caption)
            return t;
    return 0;
}

int driver_click(HWND hwnd)
{
    if (!can_click(hwnd))
        return 0;
    RECT rc;
    GetClientRect(hwnd, &rc);
    // The centre of the client area: 80 by 24 gives the point (40, 12).
    return driver_click_at(hwnd, rc.right / 2, rc.bottom / 2);
}

int driver_click_at(HWND hwnd, int x, int y)
{
    return click_at(hwnd, x, y, false);
}

int driver_double_click_at(HWND hwnd, int x, int y)
{
    return click_at(hwnd, x, y, true);
}

int driver_middle_click_at(HWND hwnd, int x, int y)
{
    int surface, sx, sy;
    if (!can_click(hwnd) || !surface_point(hwnd, x, y, &surface, &sx, &sy))
        return 0;
    headless()->advance(1000);
    inject_mouse(display::EventType::mouse_down, surface, sx, sy, 2);
    inject_mouse(display::EventType::mouse_up, surface, sx, sy, 2);
    driver_pump();
    return 1;
}

int driver_wheel_at(HWND hwnd, int x, int y, int notches)
{
    int surface, sx, sy;
    if (!can_click(hwnd) || !surface_point(hwnd, x, y, &surface, &sx, &sy))
        return 0;
    display::Event e;
    e.type = display::EventType::wheel;
    e.surface = surface;
    e.x = sx;
    e.y = sy;
    e.notches = notches;
    headless()->inject(e);
    driver_pump();
    return 1;
}

namespace {

// Finds the first entry with exactly this text, scrolls it into view if needed and gives a point
// on its row. It answers 0, without scrolling, when the text is missing or the list cannot be
// clicked.
int item_point(HWND listbox, const char *text, int *x, int *y)
{
    std::vector<std::string> items = driver_list(listbox);
    int index = -1;
    for (size_t i = 0; i < items.size(); i++)
        if (items[i] == text) {
            index = (int)i;
            break;
        }
    if (index < 0 || !can_click(listbox))
        return 0;
    int top = (int)SendMessage(listbox, LB_GETTOPINDEX, 0, 0);
    RECT rc;
    GetClientRect(listbox, &rc);
    int ih = HIWORD(GetTextExtent(0, "X", 1));
    // Counts whole rows only: a client height of 100 with rows of 16 gives 6, so a row cut off at
    // the bottom is scrolled to before it is clicked.
    int rows = rc.bottom / ih;
    if (index < top || index >= top + rows) {
        SendMessage(listbox, LB_SETTOPINDEX, (WPARAM)index, 0);
        driver_pump();
        // Read back because a list box may not scroll as far as asked near its end. If entry 9
        // settles with top 4, it is row 5, and with rows of 16 the click lands at y = 5 * 16 + 8 =
        // 88.
        top = (int)SendMessage(listbox, LB_GETTOPINDEX, 0, 0);
    }
    *x = 4;
    *y = (index - top) * ih + ih / 2;
    return 1;
}

} // namespace

int driver_click_item(HWND listbox, const char *text)
{
    int x, y;
    return item_point(listbox, text, &x, &y) && driver_click_at(listbox, x, y);
}

int driver_dblclick_item(HWND listbox, const char *text)
{
    int x, y;
    return item_point(listbox, text, &x, &y) && driver_double_click_at(listbox, x, y);
}

int driver_menu(HWND top, const char *popup, const char *item)
{
    Window *w = window_of(top);
    int bx, by, iy;
    if (!w || !can_click(top) || !menu_locate(top, popup, item, &bx, &by, &iy))
        return 0;
    click_surface(w->display_id, bx, by, false);
    // The popup exists only after the first click has been pumped. It has a surface of its own, so
    // the second click goes to that one, halfway across and at the item's height.
    Window *pw = window_of(menu_popup());
    if (!pw)
        return 0;
    click_surface(pw->display_id, (pw->rect.right - pw->rect.left) / 2, iy, false);
    return 1;
}

int driver_key(UINT virtual_key, int modifiers)
{
    headless()->advance(10);
    press_key(virtual_key, modifiers);
    driver_pump();
    return 1;
}

int driver_type(const char *text)
{
    headless()->advance(10);
    for (const char *p = text; *p;) {
        UINT vk;
        bool shift;
        // The cast matters where char is signed: bytes from 0x80 up would compare as negative and
        // be taken for keys.
        if ((unsigned char)*p >= 0x80) {
            // What no US key types comes from the input method.
            char32_t c;
            // Moves past the whole sequence: the two bytes C3 A9 become the one character U+00E9,
            // sent as text with no key code.
            p += utf8::decode(p, std::strlen(p), &c);
            display::Event e;
            e.type = display::EventType::key_down;
            e.text = (unsigned)c;
            headless()->inject(e);
            continue;
        }
        if (!key_for_char(*p++, &vk, &shift))
            return 0;
        press_key(vk, shift ? DRIVER_SHIFT : 0);
    }
    driver_pump();
    return 1;
}

int driver_close(HWND top)
{
    Window *w = window_of(top);
    // Child windows are refused, as the close event is addressed to a top-level surface.
    if (!w || (w->style & WS_CHILD))
        return 0;
    display::Event e;
    e.type = display::EventType::close;
    e.surface = w->display_id;
    headless()->inject(e);
    driver_pump();
    return 1;
}

int driver_drop(HWND top, const std::vector<std::string> &files)
{
    Window *w = window_of(top);
    if (!w || (w->style & WS_CHILD))
        return 0;
    display::Event e;
    e.type = display::EventType::drop;
    e.surface = w->display_id;
    // Relative to the window, not the screen: a window from (100, 50) to (420, 290) gets the drop
    // at (160, 120).
    e.x = (w->rect.right - w->rect.left) / 2;
    e.y = (w->rect.bottom - w->rect.top) / 2;
    e.files = files;
    headless()->inject(e);
    driver_pump();
    return 1;
}

void driver_lose_display(void)
{
    display::Event e;
    e.type = display::EventType::lost;
    headless()->inject(e);
    driver_pump();
}

void driver_on_modal(ModalHandler handler)
{
    modal_handler = std::move(handler);
}

// A reference to the live list: later actions can add to it and move its elements, so copy a
// record that has to outlast them.
const std::vector<ModalRecord> &driver_modals(void)
{
    return modal_records;
}

void driver_clear_modals(void)
{
    // modal_seen is kept, so a box that is still open is not recorded a second time.
    modal_records.clear();
}

std::string driver_text(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return std::string();
    int n = GetWindowTextLength(hwnd);
    // One character more than the length leaves room for the terminating zero; the resize below
    // cuts back to what was really copied, and a negative count gives an empty string.
    std::string text((size_t)n + 1, '\0');
    int got = GetWindowText(hwnd, text.data(), n + 1);
    text.resize((size_t)std::max(0, got));
    return text;
}

std::vector<std::string> driver_list(HWND listbox)
{
    std::vector<std::string> items;
    int n = (int)SendMessage(listbox, LB_GETCOUNT, 0, 0);
    // If the window answers the count with an error, which is negative, the loop does not run and
    // the list is empty.
    for (int i = 0; i < n; i++) {
        int len = (int)SendMessage(listbox, LB_GETTEXTLEN, (WPARAM)i, 0);
        if (len < 0)
            break;
        std::string s((size_t)len + 1, '\0');
        SendMessage(listbox, LB_GETTEXT, (WPARAM)i, (void *)s.data());
        s.resize((size_t)len);
        items.push_back(s);
    }
    return items;
}

int driver_list_selection(HWND listbox)
{
    return (int)SendMessage(listbox, LB_GETCURSEL, 0, 0);
}

int driver_visible(HWND hwnd)
{
    return IsWindowVisible(hwnd);
}

int driver_enabled(HWND hwnd)
{
    return IsWindowEnabled(hwnd);
}

int driver_snapshot(HWND hwnd, const char *png_path)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    // A child draws on its top-level window's surface, so its picture is cut out of that one.
    // Nothing is pumped first: the file shows what is painted at this moment.
    Window *top = top_of(w);
    if (!top->surface)
        return 0;
    return gdi::png_write(png_path, *top->surface, surface_rect(w));
}

COLORREF driver_pixel(HWND hwnd, int x, int y)
{
    Window *w = window_of(hwnd);
    if (!w)
        return (COLORREF)-1;
    Window *top = top_of(w);
    display::Rect c = surface_client(w);
    int sx = c.left + x, sy = c.top + y;
    const display::Surface *s = top->surface.get();
    // The failure value has all bits set, which no RGB() colour has, so a test can tell it from a
    // real pixel.
    if (!s || sx < 0 || sy < 0 || sx >= s->width || sy >= s->height)
        return (COLORREF)-1;
    uint32_t p = s->pixels[(size_t)sy * s->width + sx];
    // The surface keeps red in bits 16 to 23 while a COLORREF keeps it lowest: the pixel 0x112233
    // is returned as 0x332211.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void driver_record_messages(int on, HWND hwnd)
{
    record_only = hwnd;
    if (!on) {
        // Stopping leaves the records in place, so a test can stop first and read them afterwards.
        set_message_observer(nullptr);
        return;
    }
    records.clear();
    set_message_observer([](HWND h, UINT message, WPARAM wParam, LPARAM lParam, int sent, int depth) {
        if (!record_only || record_only == h)
            records.push_back(MessageRecord{h, message, wParam, lParam, sent, depth});
    });
}

const std::vector<MessageRecord> &driver_messages(void)
{
    return records;
}
