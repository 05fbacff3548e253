// The inside of the X11 display, shared by its files and included by no
// other: the X window kept for each surface and the display class. x11.cpp
// has surfaces, presenting and events; x11_keyboard.cpp the keys and the
// input method; x11_selection.cpp the CLIPBOARD and PRIMARY selections;
// x11_manager.cpp what a window manager learns of a window, and the icons;
// x11_drop.cpp files dropped from the desktop.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/win/display/display.h"

namespace display {

struct XSurface {
    Window window = 0;
    const Surface *surface = nullptr;
    XImage *image = nullptr;
    bool converted = false; // the image has pixels of its own, in the visual's format
    Rect dirty{0, 0, 0, 0};
    bool mapped = false;
    bool iconic = false; // an icon, the window manager's or our own
    XIC ic = nullptr; // the input method's context, when there is one
    // Where the layer has the window (the surface's top left on the screen).
    int x = 0, y = 0;
    bool decorated = false;
    bool placed = true;
    // The surface's own frame and caption, hidden while a window manager
    // decorates the window: the X window shows the surface without them.
    Rect crop{0, 0, 0, 0}; // left, top, right, bottom widths
    // The icon at every size the layer gave (width, height, pixels...), and
    // the display's own icon window while the window is an icon without a
    // window manager: its pixels and where the icon is drawn from.
    std::vector<uint32_t> icons;
    Window icon_window = 0;
    std::vector<uint32_t> icon_pixels;
    int icon_size = 0;
    bool drops = false; // takes dropped files (XdndAware)
};

// The atoms of the drag-and-drop protocol.
struct XdndAtoms {
    Atom aware, enter, position, status, leave, drop, finished, selection, type_list, copy, uri_list;
};

// The drag over one of our windows, from its XdndEnter to its finish.
struct Drag {
    Window source = 0, target = 0;
    long version = 0;
    bool uris = false; // it offers text/uri-list
    Time time = CurrentTime;
    int x = 0, y = 0;  // the last position, in surface pixels
    int surface = 0;   // set at the drop, while the list is asked for
};

// An 8-bit channel placed in a visual's mask.
unsigned long channel(uint32_t value, unsigned long mask);

class X11Display : public Display {
public:
    explicit X11Display(::Display *d);
    ~X11Display() override;

    int screen_width() override { return DisplayWidth(dpy_, screen_); }
    int others_shown() override;
    int screen_height() override { return DisplayHeight(dpy_, screen_); }
    double dpi() override;
    Rect work_area() override;
    bool smooth_text() override;
    int create_surface(const Surface *surface, int x, int y, const char *title, bool decorated) override;
    void destroy_surface(int id) override;
    void surface_changed(int id, const Surface *surface, int x, int y) override;
    void set_title(int id, const char *title) override;
    void set_hints(int id, const WindowHints &hints) override;
    void accept_drops(int id, bool accept) override;
    void iconify(int id) override;
    void show(int id, bool visible) override;
    void raise_and_focus(int id) override;
    void present(int id, const Rect &r) override;
    void flush() override;
    bool poll(Event *event) override;
    bool wait(Event *event, int timeout_ms) override;
    uint32_t now() override;
    void set_selection(Selection which, const std::string &text) override;
    bool get_selection(Selection which, std::string *text) override;
    // Xlib met a broken connection: no Xlib call follows, and the next look
    // for an event answers lost.
    void mark_lost() { lost_ = true; }

private:
    ::Display *dpy_;
    bool lost_ = false;
    bool lost_told_ = false;
    XIM im_ = nullptr;
    Window selection_window_ = 0;
    Atom clipboard_atom_ = 0, utf8_atom_ = 0, text_atom_ = 0, targets_atom_ = 0, incoming_atom_ = 0;
    std::string owned_[2];     // the text of each selection while this program owns it
    std::deque<Event> typed_;  // characters of one input-method commit after its first, and notices
    int screen_ = 0;
    Visual *visual_ = nullptr;
    int depth_ = 24;
    GC gc_;
    Atom delete_atom_;
    Atom ping_atom_; // _NET_WM_PING: the manager asks whether the program still reads its events
    int last_id_ = 0;
    std::map<int, XSurface> surfaces_;
    std::chrono::steady_clock::time_point start_;
    uint32_t last_present_ = 0;
    uint32_t last_poll_ = UINT32_MAX;

    // ---- x11.cpp ----
    bool configured(const XConfigureEvent &x, Event *e);
    Rect crop_of(int id);
    XSurface *find(int id);
    bool button_event(const XButtonEvent &b, Event *e);
    void free_image(XSurface &s);
    void drop(XSurface &s);
    void make_image(XSurface &s);
    void convert(XSurface &s, int l, int t, int r, int b);
    void put_all();
    int id_of(Window w);
    bool next(Event *event, bool);
    bool translate(XEvent &x, Event *e);

    // ---- x11_manager.cpp ----
    void tell_manager(const XSurface &s, const WindowHints &hints);
    void place(XSurface &s);
    void notice(int id, XSurface &s, bool iconic);
    void mapping_changed(const XEvent &x, int id);
    void store_name(Window w, const char *title);
    bool manager_running();
    Atom atom(const char *name) { return XInternAtom(dpy_, name, False); }
    void make_icon_window(XSurface &s);
    void draw_icon_window(XSurface &s);
    bool icon_event(const XEvent &x);

    // ---- x11_drop.cpp ----
    XdndAtoms xdnd_{};
    Drag drag_;
    void make_drop_atoms();
    bool is_drag_message(const XClientMessageEvent &m);
    bool offers_uri_list(const XClientMessageEvent &enter);
    void send_to_source(Atom type, long l1, long l2, long l3, long l4);
    void finish_drag(bool accepted);
    void drag_event(const XClientMessageEvent &m, int id);
    // The answer to the list asked for at a drop: a drop event with its files.
    bool drop_data(const XSelectionEvent &x, Event *e);

    // ---- x11_keyboard.cpp ----
    void open_input_method();
    void make_input_context(XSurface &s);
    std::string typed_text(XKeyEvent &key);
    bool key_event(XEvent &x, Event *e);
    // Shift, Control and Alt as the keyboard holds them now (mod_ bits).
    unsigned held_modifiers();

    // ---- x11_selection.cpp ----
    void make_selection_window();
    Atom selection_atom(Selection which) const { return which == Selection::clipboard ? clipboard_atom_ : XA_PRIMARY; }
    void ask_selection(Atom selection, std::string *text);
    // The 8-bit contents of a window's property and their type, the property
    // deleted; false when it holds no such data.
    bool take_property(Window w, Atom property, std::string *bytes, Atom *type);
    // One conversion of a selection to a target; false when the owner refused it.
    bool convert_selection(Atom selection, Atom target, std::string *text);
    bool serve_selection(const XEvent &x);
};

} // namespace display
