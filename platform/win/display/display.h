// The display under the window layer: one small interface with one
// implementation per kind, headless.cpp (a framebuffer only, input fed in by
// the test driver), x11.cpp (Xlib, with its keyboard, selections and window
// manager beside it in x11_*.cpp) and, for the tests, testing/driven.cpp (the
// headless display that hands the turn to the test driver). The layer draws every top-level
// window (frame, caption and menu bar included) into a surface of its own,
// a 32-bit 0x00RRGGBB pixel buffer that the layer owns; the display shows
// surfaces and reports input in surface coordinates. No X11 header is
// included outside the X11 backend's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace display {

// A rectangle in surface pixels, right and bottom exclusive.
struct Rect {
    int left, top, right, bottom;
};

// The pixels of one top-level window.
struct Surface {
    int width = 0;
    int height = 0;
    uint32_t *pixels = nullptr; // width * height, row by row
};

enum class EventType {
    none,
    mouse_down,   // button 1 left, 2 middle, 3 right; x, y in surface pixels
    mouse_up,
    mouse_move,
    key_down,     // key: a Windows virtual-key code; text: the character it types, or 0
    key_up,
    close,        // the window manager's close box
    expose,       // the display lost the pixels of a rectangle (x, y, width, height); present it again
    focus_in,
    focus_out,
    moved,        // the window manager moved the window: x, y its new screen position
    wheel,        // the wheel turned by `notches` (away from the user positive) over x, y
    iconified,    // the window became an icon (the window manager's, or the display's own)
    restored,     // the icon was opened again: the window is back on screen
    lost,         // the display is gone (its server ended): nothing more is shown or read
    drop,         // files dropped from the desktop at x, y: their host paths in files
};

// The desktop's text selections.
enum class Selection { clipboard, primary };

// Shift, Control and Alt held at the time of an event.
enum : unsigned {
    mod_shift = 1,
    mod_control = 2,
    mod_alt = 4,
};

struct Event {
    EventType type = EventType::none;
    int surface = 0; // the id create_surface answered
    int x = 0, y = 0;
    int width = 0, height = 0;
    int button = 0;
    unsigned key = 0;
    unsigned text = 0; // key_down: the Unicode character the key or input method typed, or 0
    int notches = 0;
    unsigned modifiers = 0; // focus_in: the modifiers held as the focus came
    bool grabbed = false;   // focus_in, focus_out: a grab of the keyboard, not a move of the focus
    uint32_t time = 0; // milliseconds of the display's clock
    std::vector<std::string> files; // drop: the files, host paths
};

// The local files of a text/uri-list (RFC 2483), as a desktop drops them:
// the paths of its file:// URIs on this machine (no host, "localhost" or
// this host's name), %XX escapes undone; comments, other schemes and
// other hosts are left out.
std::vector<std::string> files_of_uri_list(const std::string &list);

// What a desktop's window manager is told about a top-level window besides
// its pixels. A display without a window manager ignores it.
struct WindowHints {
    const char *program = nullptr; // the program's name ("wkerfa"): WM_CLASS wkerfa/Wkerfa
    bool placed = true;            // the program chose the position; else the manager places it
    int owner = 0;                 // the surface it belongs to (a dialog's owner), 0 for none
    bool dialog = false;
    // The part of the surface the layer draws as its own frame and caption,
    // which a window manager's decoration replaces (the client area and the
    // menu bar stay the layer's).
    int frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
    // The icon at several sizes: width, height, then width x height pixels
    // 0xAARRGGBB, one after the other.
    std::vector<uint32_t> icon;
};

class Display {
public:
    virtual ~Display() = default;

    // Top-level windows of this system's other programs (wkerfa, wmendra)
    // that stand on the screen with no window manager to place windows: a
    // window the program lets the system place cascades past them.
    virtual int others_shown() { return 0; }

    // Screen size in pixels.
    virtual int screen_width() = 0;
    virtual int screen_height() = 0;
    // The screen's dots per inch, which sets the layer's scale.
    virtual double dpi() { return 96.0; }
    // Whether text may be drawn in grey levels: the display shows colours.
    // The headless one keeps black and white, whose pixels tests compare.
    virtual bool smooth_text() { return false; }
    // The part of the screen that windows may take: what a window manager
    // leaves free of its panels (_NET_WORKAREA), else the whole screen.
    virtual Rect work_area() { return {0, 0, screen_width(), screen_height()}; }

    // A window for a surface at a screen position; answers its id (from 1),
    // 0 on failure. The surface's pixels stay the layer's; the display reads
    // them in present(). An undecorated window (a menu's popup) gets no
    // frame from the window manager and is placed exactly.
    virtual int create_surface(const Surface *surface, int x, int y, const char *title, bool decorated) = 0;
    virtual void destroy_surface(int id) = 0;
    // The surface was reallocated (new size) or moved by the layer.
    virtual void surface_changed(int id, const Surface *surface, int x, int y) = 0;
    virtual void set_title(int id, const char *title) = 0;
    // Before the window is first shown.
    virtual void set_hints(int, const WindowHints &) {}
    // Whether the window takes files dropped from the desktop.
    virtual void accept_drops(int, bool) {}
    // The window becomes an icon: the window manager's, or, with none, a
    // small window of the display's own whose click brings it back. Either
    // way the display reports iconified, and restored when it comes back.
    virtual void iconify(int) {}
    virtual void show(int id, bool visible) = 0;
    // Input focus to this window (when the layer activates it).
    virtual void raise_and_focus(int id) = 0;

    // The rectangle changed; the display shows it when it next presents.
    // Headless: nothing to show. X11: throttled to about 60 presents a
    // second, each putting only the union of what changed since the last.
    virtual void present(int id, const Rect &changed) = 0;
    // Puts everything pending on screen now (before waiting for input).
    virtual void flush() = 0;

    // The next input event without waiting: true when one was taken.
    virtual bool poll(Event *event) = 0;
    // Waits for an event at most timeout_ms (negative: without limit). An
    // event of type none ends the wait with nothing to handle: the waiting
    // loop is to look at its state again.
    virtual bool wait(Event *event, int timeout_ms) = 0;
    // The program looked for input without waiting and found none (the pump
    // of a work loop). A display may take its turn here; true when input
    // may have come meanwhile, to be looked for once more.
    virtual bool idle() { return false; }
    // Milliseconds since an arbitrary start.
    virtual uint32_t now() = 0;

    // The text (UTF-8) of a selection, which the program now owns; and
    // the text of a selection, whoever owns it (false when there is none).
    // Without a desktop to share them with, they stay in the process.
    virtual void set_selection(Selection which, const std::string &text) { selections_[(int)which] = text; }
    virtual bool get_selection(Selection which, std::string *text)
    {
        *text = selections_[(int)which];
        return !text->empty();
    }

private:
    std::string selections_[2];
};

// The headless display: events come from inject(); its clock moves only by
// advance(), or with real time once told to follow it. present() only
// records the changed area.
class Headless : public Display {
public:
    virtual void inject(const Event &event) = 0;
    virtual void advance(uint32_t ms) = 0;
    virtual void set_time(uint32_t ms) = 0;
    // From now on the clock also moves with the time that really passes (a
    // benchmark, whose program should pace itself as it would on a desktop).
    virtual void follow_real_time() = 0;
    // How many events wait.
    virtual int pending() = 0;
};

std::unique_ptr<Headless> make_headless(int screen_width, int screen_height);
// Null when no X display can be opened (DISPLAY unset or unreachable).
std::unique_ptr<Display> make_x11();

} // namespace display
