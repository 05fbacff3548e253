// The test driver: runs a window program's WINMAIN in-process on the
// headless display and acts on it the way a user does, by mouse and
// keyboard, so that a test reads as a sequence of steps.
//
// Each started program runs as a task on a thread of its own, but only one
// thread ever runs at a time: a driver call hands control to the tasks, which
// run until every one of them waits for input (its queue empty, nothing to
// paint), and then control comes back to the test. A program blocked in a
// modal loop (MessageBox, DialogBox, also inside its work) is just a task
// waiting for input, so the test can look at the box and answer it, or a
// handler set with driver_on_modal answers it as soon as it opens. Time is the
// driver's own clock: it moves only when the driver moves it, so double-click
// timing and present throttling are the same in every run.
//
// The test may read through window procedures (texts, lists, messages that
// answer at once) and may PostMessage; it acts on a program through the
// input calls below. A procedure called straight from the test that opens a
// modal loop runs it on the test's thread, where only the modal handler can
// answer it; with nothing to answer, the driver stops the test with a
// message.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win/win16.h"

typedef int (*WINMAIN_ENTRY)(HINSTANCE, HINSTANCE, LPSTR, int);

// ---- Programs --------------------------------------------------------------

// Starts `entry` as a new task of the module `resources` (a second start of
// the same module gets the first's instance as hPrevInstance) and runs until
// idle. Answers the task number (from 1), 0 when it could not be started.
int driver_start(WINMAIN_ENTRY entry, const RESOURCETABLE *resources, const char *cmdline = "",
                 int cmd_show = SW_SHOWNORMAL);
// Non-zero while the task's WINMAIN has not returned.
int driver_running(int task);
// Runs until the task's WINMAIN returns, for at most `max_rounds` hand-offs
// to the tasks, and answers its result; -1 when it is still running.
int driver_wait_exit(int task, int max_rounds = 1000);
// Ends the task the way the system does on shutdown: posts WM_QUIT to it
// (again whenever a modal loop took it) until WINMAIN returns, and answers
// WINMAIN's result; -1 when it would not end.
int driver_end(int task);
// Ends every task that still runs and forgets every record: for a test's
// tear-down, so the next test starts clean.
void driver_reset(void);
// The scale of what programs started from now on draw, as KERFA_SCALE gives
// it to a real display ("2", "1.5"); driver_reset returns to 1.
void driver_scale(const char *factor);
// A screen of that size and density for programs started from now on: the
// scale follows the density as on a real display, unless driver_scale names
// one; driver_reset returns to 640 x 480 at 96 dpi.
void driver_screen(int width, int height, double dpi);
// Text in grey levels for programs started from now on (non-zero), as on a
// display with colours, or in black and white; driver_reset and
// driver_screen return to black and white, the headless display's own.
void driver_smooth_text(int smooth);

// ---- Running ---------------------------------------------------------------

// Hands control to the tasks until each waits for input with nothing to do.
void driver_pump(void);
// Moves the driver's clock on (then pumps). The clock starts at 1000 ms.
void driver_advance(uint32_t ms);
DWORD driver_now(void);
// The clock moves with real time too from now on, for benchmarks: a
// program paces its repaints by it as it does on a desktop.
void driver_follow_real_time(void);

// Runs `hook` on the test's side whenever a task's PeekMessage finds its
// queue empty (the pump of a program's work loop), with the task held; the
// hook may act (click Cancel, pick a menu item) and each action is handled
// at once, in that same pump, the task pausing again as soon as its queue is
// empty. The hook is not called again while it runs. Null removes it.
void driver_on_peek(std::function<void()> hook);

// ---- Finding windows -------------------------------------------------------

// The task's main window: the first visible top-level window it created
// that still exists (task 0: the task started last).
HWND driver_main_window(int task = 0);
// The active top-level window: the modal dialog or message box while one
// is open, else the main window.
HWND driver_active(void);
// The window that has the keyboard focus.
HWND driver_focus(void);
// The control with this id among the descendants of `within`; with 0, in
// the active window first, then in every top-level window.
HWND driver_find(int id, HWND within = 0);
// The top-level window with this caption, 0 when there is none.
HWND driver_find_top(const char *caption);

// ---- Acting ----------------------------------------------------------------
// Each action sends input events through the display and then pumps; it
// answers 0 when the target cannot take it (no such window, hidden, or
// disabled), else 1.

// Left button down and up at the centre of the window, or at a point in its
// client coordinates. A click comes at least a second after the last one,
// so two clicks never make a double click by accident.
int driver_click(HWND hwnd);
int driver_click_at(HWND hwnd, int x, int y);
int driver_double_click_at(HWND hwnd, int x, int y);
// The middle button pressed and released, and the wheel turned by notches
// (away from the user positive), at a point in client coordinates.
int driver_middle_click_at(HWND hwnd, int x, int y);
int driver_wheel_at(HWND hwnd, int x, int y, int notches);
// Scrolls the list box to the entry with exactly this text and clicks or
// double-clicks it.
int driver_click_item(HWND listbox, const char *text);
int driver_dblclick_item(HWND listbox, const char *text);
// Opens the popup of the menu bar entry and picks the item, by their texts
// without the '&' ("File", "Exit"), with the mouse.
int driver_menu(HWND top, const char *popup, const char *item);

// Modifier keys held during a key press.
#define DRIVER_SHIFT 1
#define DRIVER_CONTROL 2
#define DRIVER_ALT 4
// Presses and releases a key (VK_TAB, VK_RETURN, VK_ESCAPE, VK_BACK,
// VK_LEFT, ...; letters and digits by their upper-case character) with the
// focus window getting it, as the keyboard would.
int driver_key(UINT virtual_key, int modifiers = 0);
// Types the text key by key: letters, digits and the punctuation of a US
// keyboard, with Shift where the character needs it; '\t' is Tab and '\n'
// is Enter. Other characters (UTF-8) come as an input method gives them.
int driver_type(const char *text);
// The close box (the system menu's Close) of a top-level window.
int driver_close(HWND top);
// The display goes away under the programs, as the X11 display reports a
// server that ended.
void driver_lose_display(void);
// Files (host paths) dropped from the desktop in the middle of a top-level window.
int driver_drop(HWND top, const std::vector<std::string> &files);

// ---- Modal windows ---------------------------------------------------------

// What the driver saw of a message box or a modal dialog when it opened.
struct ModalRecord {
    int message_box;                  // 1 for MessageBox, 0 for DialogBox
    std::string caption;
    std::string text;                 // a message box's text as given; a dialog's static texts, joined by '\n'
    UINT type;                        // MessageBox's MB_ flags; 0 for a dialog
    std::string template_name;        // DialogBox's template name; empty for a message box
    std::vector<std::string> buttons; // push button texts in their order, without '&'
    std::vector<int> button_ids;
    HWND window;
    HWND owner;
    int answer;                       // the button id the handler pressed; 0 when it left it open
};

// Called on the test's side for every modal window as it opens; answers the
// id of the button to press (IDOK, IDCANCEL, a dialog's button id) or 0 to
// leave the window open for the test. Null removes the handler.
typedef std::function<int(const ModalRecord &)> ModalHandler;
void driver_on_modal(ModalHandler handler);
// Every modal window seen since the last driver_reset or clear, in order.
const std::vector<ModalRecord> &driver_modals(void);
void driver_clear_modals(void);

// ---- Reading ---------------------------------------------------------------

std::string driver_text(HWND hwnd);
std::vector<std::string> driver_list(HWND listbox);
// The list box's selected index, LB_ERR when none.
int driver_list_selection(HWND listbox);
int driver_visible(HWND hwnd);
int driver_enabled(HWND hwnd);

// ---- Pictures --------------------------------------------------------------

// Writes the window as it is on screen (a top-level window whole, frame and
// caption included; a child its rectangle) to a PNG file; 1 on success.
int driver_snapshot(HWND hwnd, const char *png_path);
// The colour on screen at a point of the window's client area (RGB()).
COLORREF driver_pixel(HWND hwnd, int x, int y);

// ---- Message order ---------------------------------------------------------

// One message as a window procedure received it.
struct MessageRecord {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int sent;  // 1 when it came by SendMessage (or from the layer directly), 0 when dispatched from the queue
    int depth; // nesting of window procedure calls, 0 for the outermost
};
// Starts (non-zero) or stops recording every message that reaches a window
// procedure (only those of the given window when hwnd is not 0); starting
// clears the record.
void driver_record_messages(int on, HWND hwnd = 0);
const std::vector<MessageRecord> &driver_messages(void);
