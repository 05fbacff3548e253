// The window manager's inside, shared by its files: classes, windows, tasks
// and their queues, the display in use. Nothing outside platform/win/user
// and the test driver includes this.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/display/display.h"
#include "platform/win/gdi/gdi_internal.h"
#include "platform/win/kernel/local_heap.h"
#include "platform/win/win16.h"

struct Instance;
struct Task;

struct WndClass {
    std::string name;
    UINT style = 0;
    FARPROC proc = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menu_name; // empty: no menu
    HINSTANCE instance = 0;
    const RESOURCETABLE *module = nullptr; // null for the system's classes
};

struct ScrollState {
    int min = 0, max = 100, pos = 0;
    bool shown = true;
};

struct Window {
    HWND handle = 0;
    WndClass *cls = nullptr;
    DWORD style = 0;
    HWND parent = 0;
    HWND owner = 0;
    std::vector<HWND> children; // creation order; the last is on top
    WORD id = 0;
    HMENU menu = 0;
    RECT rect{};      // in the parent's client coordinates, or on the screen for a top-level window
    std::string text;
    FARPROC proc = 0;
    HINSTANCE instance = 0;
    Task *task = nullptr;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    bool created = false; // WM_CREATE answered
    bool accepts_files = false; // DragAcceptFiles: it takes files dropped from the desktop
    void *state = nullptr;
    LONG dialog_result = 0;

    // What needs painting: the update rectangle (client coordinates) and
    // whether the background and the frame are to be drawn first.
    bool update = false;
    RECT update_rect{};
    bool erase = false;
    bool frame = false;
    bool painting = false;

    ScrollState vscroll;
    ScrollState hscroll{0, 100, 0, false}; // shown by the window when it needs it
    int scroll_drag = 0; // thumb being dragged: the offset of the grab in the thumb + 1

    // A top-level window's pixels and its window on the display.
    std::unique_ptr<display::Surface> surface;
    std::vector<uint32_t> pixels;
    int display_id = 0;
};

struct Task {
    int number = 0;
    Instance *instance = nullptr;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quit_code = 0;
    int paint_pending = 0; // windows of the task that wait for WM_PAINT
    bool started = false;
    bool finished = false;
    bool waiting = false; // blocked for input, nothing to do
    bool at_peek = false; // gave the turn away in a PeekMessage that found nothing
    bool resume = false;  // to be run again even with nothing waiting
    int result = 0;
};

struct Instance {
    HINSTANCE handle = 0;
    const RESOURCETABLE *module = nullptr;
    std::unique_ptr<LocalHeap> heap;
    Task *task = nullptr;
};

// ---- window.cpp ----
Window *window_of(HWND hwnd);
const std::vector<HWND> &top_level_windows();
Window *top_of(Window *w);
void destroy_task_windows(Task *task);
void forget_all_windows();
// Whether any window is of the class.
bool class_in_use(const WndClass *cls);

// ---- window_class.cpp ----
WndClass *find_class(LPCSTR name, HINSTANCE instance);
void unregister_module_classes(const RESOURCETABLE *module);
void forget_classes();

// ---- window_pos.cpp ----
// A window's rectangle and client rectangle in its top-level surface's pixels.
display::Rect surface_rect(Window *w);
display::Rect surface_client(Window *w);
// The insets of the client area inside the window rectangle.
void client_insets(const Window *w, int *left, int *top, int *right, int *bottom);
HWND window_from_surface_point(Window *top, int x, int y);
// Resizes a top-level window's surface to its rectangle.
void surface_fit(Window *w);

// ---- clip.cpp ----
// Where a context for the window may draw: its (client) area, within every
// ancestor, less the siblings above it and, with WS_CLIPCHILDREN, its children.
gdi::Clip visible_clip(Window *w, bool client);
bool really_visible(Window *w);

// ---- desktop.cpp ----
// The program's own name, from its module ("WKERFA" is wkerfa).
std::string program_name(const RESOURCETABLE *module);
// Hands the display what a window manager is to know of a new top-level
// window; placed is false when the program left the position to the system.
void tell_desktop(Window *w, bool placed);

// ---- timer.cpp ----
// A WM_TIMER of the task's that is due (for hwnd and its children, or any
// window of the task when hwnd is 0); taken off (its next one scheduled)
// with remove.
bool timer_message(Task *task, MSG *msg, HWND hwnd, UINT first, UINT last, bool remove);
// Milliseconds until the task's next timer is due (0 when one is), -1 for none.
int timer_wait_ms(Task *task);
void reset_timers();

// ---- queue.cpp ----
LRESULT call_proc(FARPROC proc, Window *w, UINT message, WPARAM wParam, LPARAM lParam, int sent);
// A pointer-carrying call: the procedure gets a token for the pointer in lParam.
LRESULT call_proc_pointer(FARPROC proc, Window *w, UINT message, WPARAM wParam, const void *pointer);
LRESULT send(Window *w, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT send_pointer(Window *w, UINT message, WPARAM wParam, const void *pointer);
FARPROC proc_token(WINDOWPROC fn, HINSTANCE instance);
Task *current_task();
void set_current_task(Task *task);
Instance *current_instance();
void set_current_instance(Instance *instance);
display::Display *the_display();
// Called with every message as it reaches a window procedure (sent: 1 for
// SendMessage or the layer's own call, 0 when dispatched; depth: nesting of
// procedure calls). Null: none. The queues' reset removes it.
typedef void (*MessageObserver)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, int sent, int depth);
void set_message_observer(MessageObserver observer);
// ---- focus.cpp ----
void focus_forget(Window *w);
bool focus_being_set();
void focus_reset();

// ---- drop.cpp ----
// Files dropped on a top-level window's surface: WM_DROPFILES is posted to
// the window there that takes them.
void files_dropped(Window *top, const display::Event &e);
void drops_reset();

// ---- session.cpp ----
// The display is gone: every top-level window hears WM_ENDSESSION and every
// message loop from now on gets WM_QUIT (session_ended) when it looks.
void end_session();
bool session_ended();
void session_reset();

// ---- input.cpp ----
void process_event(const display::Event &e);
bool take_display_event();
void update_keys(const MSG &m);
void note_message_time(DWORD time);
void input_forget(HWND hwnd);
void input_reset();
// Whether the last Alt went down and up with no other key between.
bool alt_was_alone();
// The US keyboard: the character a key types, and the key (and Shift) that
// types a character.
int key_char(UINT vk, bool shift, bool caps);
bool key_for_char(char c, UINT *vk, bool *shift);
void activate(Window *top, int how);
HWND active_window();
// Another program's window took the display's focus: the active window is
// told it is no longer active (its caption then looks so), and none is.
void deactivate();
void reset_queues();

// ---- paint.cpp ----
void invalidate(Window *w, const RECT *rect, bool erase);
void invalidate_frame(Window *w);
// A child of `parent` no longer covers `rect` (parent's client
// coordinates): the parent and the siblings beneath are painted there again.
void invalidate_uncovered(Window *parent, const RECT *rect, HWND gone);
// The first window of the task that waits for WM_PAINT, 0 when none.
HWND next_to_paint(Task *task);
void clear_update(Window *w);
// The window goes away: its open contexts (a destroy inside WM_PAINT) draw
// nowhere from now on.
void forget_contexts(Window *w);
void present_window(Window *w, const display::Rect &r);
// A context on the whole window, frame included.
HDC window_dc(Window *w);

// ---- defwnd.cpp ----
void paint_frame(Window *w);
int hit_test(Window *w, int x, int y); // surface coordinates
LRESULT nonclient_button(Window *w, UINT message, int hit, int x, int y);
void scroll_mouse(Window *w, UINT message, int x, int y);
// While a caption is dragged, the mouse moves its window and the release
// ends the drag; true when the event was taken so.
bool caption_dragging(const display::Event &e);
Window *scroll_dragging();

// ---- menu_items.cpp ----
// A menu or button text without its mnemonic marks: "E&xit" is "Exit", "&&" is "&".
std::string menu_plain_text(const std::string &text);
// The letter after the first single '&' of a menu or button text, in upper
// case ("&Yes": 'Y'); 0 for none.
char text_mnemonic(const std::string &text);

// ---- menu.cpp ----
int menu_bar_height(const Window *w);
void menu_paint_bar(Window *w, HDC hdc, int left, int top, int width);
void menu_bar_click(Window *w, int x, int y);
// Opens the system menu of a top-level window below its system-menu box.
void menu_system(Window *w);
// Alt with a letter opens that entry's popup; vk 0 (Alt pressed alone)
// selects the bar's first entry.
bool menu_key(Window *w, UINT vk, bool alt);
bool menu_open();
// The bar selected from the keyboard with no popup open: arrows move along
// it, Enter and Down open, a letter opens its entry, Escape and Alt leave.
bool menu_bar_selected();
bool menu_route_bar_key(UINT vk);
void menu_leave_bar();
bool menu_route_mouse(const display::Event &e);
bool menu_route_key(UINT vk);
LRESULT menu_popup_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void menu_reset();
bool menu_locate(HWND top, const char *entry, const char *item, int *bar_x, int *bar_y, int *item_y);
HWND menu_popup();

// ---- instance.cpp ----
Instance *instance_of(HINSTANCE handle);
Instance *instance_new(const RESOURCETABLE *module, HINSTANCE *previous);
void instance_free(Instance *inst);
void system_init();
void system_reset();
bool system_headless(display::Headless **headless);
void use_display(std::unique_ptr<display::Display> d);
void use_headless(std::unique_ptr<display::Headless> d);
