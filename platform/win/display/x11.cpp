// The X11 display (Xlib): each top-level window of the layer is an X window
// showing its surface's pixels, with the window's caption as its title.
// Presents are gathered per window and put on screen at most about 60 times
// a second, only the changed rectangle; keys, buttons, motion and the
// window manager's close box come back as display events, keys as Windows
// virtual-key codes with the character typed through the X input method
// (Xutf8LookupString), the wheel as notches. The CLIPBOARD and PRIMARY
// selections are served to and asked of other clients in UTF-8. Focus
// changes on the desktop are reported but do not change the program's own
// focus. A window manager learns each window's
// class, process, icon, fixed size, owner and type; while one runs, its
// decoration takes the place of our frame and caption, which the X window
// leaves out (the surface keeps them, so the layer's sizes stay as they
// are). The screen's density for the layer's scale comes from Xft.dpi.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <map>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/display/display.h"
#include "platform/win/kernel/utf8.h"

namespace display {

namespace {

constexpr uint32_t present_interval_ms = 16;

int ignore_errors(::Display *, XErrorEvent *)
{
    return 0;
}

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
};

// The character of a keysym, for typing without an input method: Latin-1
// keysyms are their character, and keysyms from 0x01000000 carry one.
char32_t keysym_char(KeySym k)
{
    if ((k >= 0x20 && k <= 0x7E) || (k >= 0xA0 && k <= 0xFF))
        return (char32_t)k;
    if ((k & 0xFF000000) == 0x01000000)
        return (char32_t)(k & 0x00FFFFFF);
    return 0;
}

// An 8-bit channel placed in a visual's mask.
unsigned long channel(uint32_t value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask), bits = std::popcount(mask);
    unsigned long v = bits <= 8 ? value >> (8 - bits) : (unsigned long)value << (bits - 8);
    return (v << shift) & mask;
}

unsigned virtual_key(KeySym k)
{
    if (k >= XK_a && k <= XK_z)
        return (unsigned)('A' + (k - XK_a));
    if (k >= XK_A && k <= XK_Z)
        return (unsigned)('A' + (k - XK_A));
    if (k >= XK_0 && k <= XK_9)
        return (unsigned)('0' + (k - XK_0));
    if (k >= XK_F1 && k <= XK_F12)
        return 0x70 + (unsigned)(k - XK_F1);
    switch (k) {
    case XK_BackSpace:
        return 0x08;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return 0x09;
    case XK_Return:
    case XK_KP_Enter:
        return 0x0D;
    case XK_Shift_L:
    case XK_Shift_R:
        return 0x10;
    case XK_Control_L:
    case XK_Control_R:
        return 0x11;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
        return 0x12;
    case XK_Caps_Lock:
        return 0x14;
    case XK_Escape:
        return 0x1B;
    case XK_space:
        return 0x20;
    case XK_Prior:
        return 0x21;
    case XK_Next:
        return 0x22;
    case XK_End:
        return 0x23;
    case XK_Home:
        return 0x24;
    case XK_Left:
        return 0x25;
    case XK_Up:
        return 0x26;
    case XK_Right:
        return 0x27;
    case XK_Down:
        return 0x28;
    case XK_Insert:
        return 0x2D;
    case XK_Delete:
        return 0x2E;
    case XK_KP_Multiply:
        return 0x6A;
    case XK_semicolon:
        return 0xBA;
    case XK_equal:
        return 0xBB;
    case XK_comma:
        return 0xBC;
    case XK_minus:
        return 0xBD;
    case XK_period:
        return 0xBE;
    case XK_slash:
        return 0xBF;
    case XK_grave:
        return 0xC0;
    case XK_bracketleft:
        return 0xDB;
    case XK_backslash:
        return 0xDC;
    case XK_bracketright:
        return 0xDD;
    case XK_apostrophe:
        return 0xDE;
    }
    return 0;
}

class X11Display : public Display {
public:
    explicit X11Display(::Display *d) : dpy_(d)
    {
        screen_ = DefaultScreen(dpy_);
        visual_ = DefaultVisual(dpy_, screen_);
        depth_ = DefaultDepth(dpy_, screen_);
        gc_ = DefaultGC(dpy_, screen_);
        delete_atom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        start_ = std::chrono::steady_clock::now();
        XSetErrorHandler(ignore_errors);
        open_input_method();
        make_selection_window();
    }

    ~X11Display() override
    {
        for (auto &[id, s] : surfaces_)
            drop(s);
        if (im_)
            XCloseIM(im_);
        XDestroyWindow(dpy_, selection_window_);
        XCloseDisplay(dpy_);
    }

    int screen_width() override { return DisplayWidth(dpy_, screen_); }
    int screen_height() override { return DisplayHeight(dpy_, screen_); }

    // Xft.dpi of the X resources, which desktops set for their scale;
    // else the screen's physical density.
    double dpi() override
    {
        if (const char *xft = XGetDefault(dpy_, "Xft", "dpi")) {
            double value = std::strtod(xft, nullptr);
            if (value > 0)
                return value;
        }
        int mm = DisplayWidthMM(dpy_, screen_);
        return mm > 0 ? DisplayWidth(dpy_, screen_) * 25.4 / mm : 96.0;
    }

    int create_surface(const Surface *surface, int x, int y, const char *title, bool decorated) override
    {
        XSetWindowAttributes a{};
        a.background_pixel = 0xC0C0C0;
        a.override_redirect = decorated ? False : True;
        a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
        Window w = XCreateWindow(dpy_, RootWindow(dpy_, screen_), x, y, (unsigned)std::max(1, surface->width),
                                 (unsigned)std::max(1, surface->height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        if (!w)
            return 0;
        store_name(w, title);
        XSetWMProtocols(dpy_, w, &delete_atom_, 1);
        XSizeHints hints{};
        hints.flags = PPosition | USPosition;
        hints.x = x;
        hints.y = y;
        XSetWMNormalHints(dpy_, w, &hints);
        int id = ++last_id_;
        XSurface &s = surfaces_[id];
        s.window = w;
        s.surface = surface;
        s.x = x;
        s.y = y;
        s.decorated = decorated;
        make_image(s);
        make_input_context(s);
        return id;
    }

    void destroy_surface(int id) override
    {
        auto it = surfaces_.find(id);
        if (it == surfaces_.end())
            return;
        drop(it->second);
        surfaces_.erase(it);
        XFlush(dpy_);
    }

    void surface_changed(int id, const Surface *surface, int x, int y) override
    {
        XSurface *s = find(id);
        if (!s)
            return;
        s->surface = surface;
        s->x = x;
        s->y = y;
        make_image(*s);
        place(*s);
        s->dirty = {0, 0, surface->width, surface->height};
    }

    void set_title(int id, const char *title) override
    {
        if (XSurface *s = find(id))
            store_name(s->window, title);
    }

    void set_hints(int id, const WindowHints &hints) override
    {
        XSurface *s = find(id);
        if (!s)
            return;
        s->placed = hints.placed;
        s->icons = hints.icon;
        s->crop = {0, 0, 0, 0};
        if (s->decorated && manager_running())
            s->crop = {hints.frame_left, hints.frame_top, hints.frame_right, hints.frame_bottom};
        tell_manager(*s, hints);
        place(*s);
    }

    void iconify(int id) override
    {
        XSurface *s = find(id);
        if (!s || !s->mapped)
            return;
        if (manager_running()) {
            XIconifyWindow(dpy_, s->window, screen_);
        } else {
            XUnmapWindow(dpy_, s->window);
            s->mapped = false;
            make_icon_window(*s);
            notice(id, *s, true);
        }
        XFlush(dpy_);
    }

    void show(int id, bool visible) override
    {
        XSurface *s = find(id);
        if (!s)
            return;
        if (visible) {
            XMapRaised(dpy_, s->window);
            s->dirty = {0, 0, s->surface->width, s->surface->height};
        } else {
            XUnmapWindow(dpy_, s->window);
        }
        s->mapped = visible;
        s->iconic = false;
        XFlush(dpy_);
    }

    void raise_and_focus(int id) override
    {
        XSurface *s = find(id);
        if (!s || !s->mapped)
            return;
        XRaiseWindow(dpy_, s->window);
        XWindowAttributes wa;
        if (XGetWindowAttributes(dpy_, s->window, &wa) && wa.map_state == IsViewable)
            XSetInputFocus(dpy_, s->window, RevertToParent, CurrentTime);
    }

    void present(int id, const Rect &r) override
    {
        XSurface *s = find(id);
        if (!s)
            return;
        Rect &d = s->dirty;
        if (d.left >= d.right || d.top >= d.bottom)
            d = r;
        else
            d = {std::min(d.left, r.left), std::min(d.top, r.top), std::max(d.right, r.right),
                 std::max(d.bottom, r.bottom)};
        if (now() - last_present_ >= present_interval_ms)
            put_all();
    }

    void flush() override
    {
        put_all();
        XFlush(dpy_);
    }

    bool poll(Event *event) override
    {
        // Asking the server costs a system call; a work loop that pumps for
        // every block asks at most every few milliseconds.
        uint32_t t = now();
        if (t == last_poll_ && !XQLength(dpy_) && typed_.empty())
            return false;
        last_poll_ = t;
        if (now() - last_present_ >= present_interval_ms)
            put_all();
        return next(event, false);
    }

    bool wait(Event *event, int timeout_ms) override
    {
        flush();
        uint32_t until = timeout_ms < 0 ? UINT32_MAX : now() + (uint32_t)timeout_ms;
        for (;;) {
            if (next(event, false))
                return true;
            uint32_t t = now();
            if (t >= until)
                return false;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&p, 1, timeout_ms < 0 ? -1 : (int)(until - t));
        }
    }

    uint32_t now() override
    {
        auto d = std::chrono::steady_clock::now() - start_;
        return (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    }

    void set_selection(Selection which, const std::string &text) override
    {
        owned_[(int)which] = text;
        XSetSelectionOwner(dpy_, selection_atom(which), selection_window_, CurrentTime);
        XFlush(dpy_);
    }

    bool get_selection(Selection which, std::string *text) override
    {
        text->clear();
        Atom selection = selection_atom(which);
        Window owner = XGetSelectionOwner(dpy_, selection);
        if (owner == selection_window_)
            *text = owned_[(int)which];
        else if (owner != None)
            ask_selection(selection, text);
        return !text->empty();
    }

private:
    ::Display *dpy_;
    XIM im_ = nullptr;
    Window selection_window_ = 0;
    Atom clipboard_atom_ = 0, utf8_atom_ = 0, targets_atom_ = 0, incoming_atom_ = 0;
    std::string owned_[2];     // the text of each selection while this program owns it
    std::deque<Event> typed_;  // characters of one input-method commit after its first, and notices
    int screen_ = 0;
    Visual *visual_ = nullptr;
    int depth_ = 24;
    GC gc_;
    Atom delete_atom_;
    int last_id_ = 0;
    std::map<int, XSurface> surfaces_;
    std::chrono::steady_clock::time_point start_;
    uint32_t last_present_ = 0;
    uint32_t last_poll_ = UINT32_MAX;

    // The window manager's view of a window: WM_CLASS, the owner it is
    // transient for and its type, the process and machine, the size hints
    // and the icon. _NET_WM_ICON is 32-bit data, which Xlib takes as longs.
    void tell_manager(const XSurface &s, const WindowHints &hints)
    {
        std::string name = hints.program ? hints.program : "kerfa";
        std::string cls = name;
        cls[0] = (char)std::toupper((unsigned char)cls[0]);
        XClassHint class_hint{name.data(), cls.data()};
        XSetClassHint(dpy_, s.window, &class_hint);
        long pid = (long)getpid();
        XChangeProperty(dpy_, s.window, atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        (const unsigned char *)&pid, 1);
        char host[256] = "";
        if (gethostname(host, sizeof host - 1) == 0) {
            XTextProperty machine{(unsigned char *)host, XA_STRING, 8, std::strlen(host)};
            XSetWMClientMachine(dpy_, s.window, &machine);
        }
        if (XSurface *owner = find(hints.owner))
            XSetTransientForHint(dpy_, s.window, owner->window);
        Atom type = atom(hints.dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
        XChangeProperty(dpy_, s.window, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        (const unsigned char *)&type, 1);
        // The manager's buttons are those the window has: no maximise for a
        // window of fixed size, and a dialog is only moved and closed.
        enum : long { func_move = 4, func_minimise = 8, func_close = 32 };
        enum : long { deco_border = 2, deco_title = 8, deco_menu = 16, deco_minimise = 32 };
        long motif[5] = {1 | 2, func_move | func_close, deco_border | deco_title | deco_menu, 0, 0};
        if (!hints.dialog) {
            motif[1] |= func_minimise;
            motif[2] |= deco_minimise;
        }
        XChangeProperty(dpy_, s.window, atom("_MOTIF_WM_HINTS"), atom("_MOTIF_WM_HINTS"), 32, PropModeReplace,
                        (const unsigned char *)motif, 5);
        if (!hints.icon.empty()) {
            std::vector<unsigned long> icon(hints.icon.begin(), hints.icon.end());
            XChangeProperty(dpy_, s.window, atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                            (const unsigned char *)icon.data(), (int)icon.size());
        }
    }

    // The X window over the visible part of the surface, with the size
    // hints that go with it: the size is fixed (minimum = maximum), since
    // the layer lays its windows out once and the manager could only add an
    // empty margin; a position the program left to the system is the
    // manager's to choose.
    void place(XSurface &s)
    {
        const Rect &c = s.crop;
        int w = std::max(1, s.surface->width - c.left - c.right), h = std::max(1, s.surface->height - c.top - c.bottom);
        XSizeHints hints{};
        if (s.placed) {
            hints.flags = PPosition | USPosition;
            hints.x = s.x + c.left;
            hints.y = s.y + c.top;
        }
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = w;
        hints.min_height = hints.max_height = h;
        XSetWMNormalHints(dpy_, s.window, &hints);
        XMoveResizeWindow(dpy_, s.window, s.x + c.left, s.y + c.top, (unsigned)w, (unsigned)h);
    }

    // The window became an icon or came back from one: the layer hears of
    // it once, whichever of the manager's signs came first.
    void notice(int id, XSurface &s, bool iconic)
    {
        if (s.iconic == iconic)
            return;
        s.iconic = iconic;
        if (!iconic)
            s.dirty = {0, 0, s.surface->width, s.surface->height};
        Event e;
        e.type = iconic ? EventType::iconified : EventType::restored;
        e.surface = id;
        e.time = now();
        typed_.push_back(e);
    }

    // The window manager unmaps a window it iconifies (one the layer did
    // not hide itself) and maps it again when it is opened; a manager that
    // keeps icons mapped says so in WM_STATE (1 normal, 3 iconic).
    void mapping_changed(const XEvent &x, int id)
    {
        XSurface *s = find(id);
        if (!s || x.xany.window != s->window)
            return;
        if (x.type == UnmapNotify && s->mapped) {
            s->mapped = false;
            notice(id, *s, true);
        } else if (x.type == MapNotify && s->iconic) {
            s->mapped = true;
            notice(id, *s, false);
        } else if (x.type == PropertyNotify && x.xproperty.atom == atom("WM_STATE")) {
            Atom type;
            int format;
            unsigned long count = 0, after;
            unsigned char *data = nullptr;
            if (XGetWindowProperty(dpy_, s->window, x.xproperty.atom, 0, 2, False, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data && format == 32 && count >= 1) {
                long state = reinterpret_cast<long *>(data)[0];
                if (state == 3 || (state == 1 && s->mapped))
                    notice(id, *s, state == 3);
            }
            if (data)
                XFree(data);
        }
    }

    // The window moved: the layer hears of the surface's new place.
    bool configured(const XConfigureEvent &x, Event *e)
    {
        XSurface *s = find(e->surface);
        if (!s)
            return false;
        Window child;
        int rx = 0, ry = 0;
        XTranslateCoordinates(dpy_, x.window, RootWindow(dpy_, screen_), 0, 0, &rx, &ry, &child);
        s->x = rx - s->crop.left;
        s->y = ry - s->crop.top;
        e->type = EventType::moved;
        e->x = s->x;
        e->y = s->y;
        return true;
    }

    // The title as WM_NAME and, in UTF-8, as _NET_WM_NAME.
    void store_name(Window w, const char *title)
    {
        const char *text = title ? title : "";
        XStoreName(dpy_, w, text);
        XChangeProperty(dpy_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                        (const unsigned char *)text, (int)std::strlen(text));
    }

    // Whether a window manager runs on the screen: one that follows the
    // desktop conventions names its check window on the root, any other
    // owns the WM_Sn selection.
    bool manager_running()
    {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char *data = nullptr;
        bool named = XGetWindowProperty(dpy_, RootWindow(dpy_, screen_), atom("_NET_SUPPORTING_WM_CHECK"), 0, 1,
                                        False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                     count == 1;
        if (data)
            XFree(data);
        std::string selection = "WM_S" + std::to_string(screen_);
        return named || XGetSelectionOwner(dpy_, atom(selection.c_str())) != None;
    }

    Atom atom(const char *name) { return XInternAtom(dpy_, name, False); }

    Rect crop_of(int id)
    {
        XSurface *s = find(id);
        return s ? s->crop : Rect{0, 0, 0, 0};
    }

    XSurface *find(int id)
    {
        auto it = surfaces_.find(id);
        return it == surfaces_.end() ? nullptr : &it->second;
    }

    // Xlib's input methods follow the locale's character type, which must
    // be UTF-8 like the programs' strings: the user's when it is, else
    // C.UTF-8.
    void open_input_method()
    {
        const char *ctype = std::setlocale(LC_CTYPE, "");
        if (!ctype || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_CTYPE, "C.UTF-8");
        if (!XSupportsLocale())
            return;
        XSetLocaleModifiers("");
        im_ = XOpenIM(dpy_, nullptr, nullptr, nullptr);
    }

    // A context without preedit or status windows: the characters arrive
    // committed, and the method's own events are added to the window's.
    void make_input_context(XSurface &s)
    {
        if (!im_)
            return;
        s.ic = XCreateIC(im_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, s.window,
                         XNFocusWindow, s.window, nullptr);
        if (!s.ic)
            return;
        long filter = 0;
        XWindowAttributes wa;
        if (!XGetICValues(s.ic, XNFilterEvents, &filter, nullptr) && XGetWindowAttributes(dpy_, s.window, &wa))
            XSelectInput(dpy_, s.window, wa.your_event_mask | filter);
    }

    // What a key press types, in UTF-8: through the window's input context,
    // else the keysym's own character.
    std::string typed_text(XKeyEvent &key)
    {
        XSurface *s = find(id_of(key.window));
        KeySym sym = 0;
        char buffer[64];
        if (s && s->ic) {
            Status status = 0;
            int n = Xutf8LookupString(s->ic, &key, buffer, (int)sizeof buffer, &sym, &status);
            if (status == XBufferOverflow) {
                std::string big((size_t)n, '\0');
                n = Xutf8LookupString(s->ic, &key, big.data(), n, &sym, &status);
                big.resize((size_t)std::max(0, n));
                return status == XLookupChars || status == XLookupBoth ? big : std::string();
            }
            return status == XLookupChars || status == XLookupBoth ? std::string(buffer, (size_t)n) : std::string();
        }
        XLookupString(&key, buffer, (int)sizeof buffer, &sym, nullptr);
        char bytes[4];
        int n = utf8::encode(keysym_char(sym), bytes);
        return keysym_char(sym) ? std::string(bytes, (size_t)n) : std::string();
    }

    bool key_event(XEvent &x, Event *e)
    {
        KeySym k = XLookupKeysym(&x.xkey, 0);
        e->type = x.type == KeyPress ? EventType::key_down : EventType::key_up;
        e->key = virtual_key(k);
        unsigned st = x.xkey.state;
        e->modifiers = ((st & ShiftMask) ? (unsigned)mod_shift : 0u) | ((st & ControlMask) ? (unsigned)mod_control : 0u) |
                       ((st & Mod1Mask) ? (unsigned)mod_alt : 0u);
        if (x.type == KeyPress) {
            // A commit of several characters: the first with the key, the
            // others as key presses of their own.
            std::string text = typed_text(x.xkey);
            for (size_t i = 0; i < text.size();) {
                char32_t c;
                i += (size_t)utf8::decode(text.data() + i, text.size() - i, &c);
                if (!e->text) {
                    e->text = (unsigned)c;
                    continue;
                }
                Event more = *e;
                more.key = 0;
                more.text = (unsigned)c;
                typed_.push_back(more);
            }
        }
        return e->key != 0 || e->text != 0;
    }

    // Buttons 1 to 3 press and release; 4 and 5 are the wheel's notches,
    // away from the user and towards.
    bool button_event(const XButtonEvent &b, Event *e)
    {
        e->x = b.x + crop_of(e->surface).left;
        e->y = b.y + crop_of(e->surface).top;
        if (b.button == 4 || b.button == 5) {
            e->type = EventType::wheel;
            e->notches = b.button == 4 ? 1 : -1;
            return b.type == ButtonPress;
        }
        if (b.button < 1 || b.button > 3)
            return false;
        e->type = b.type == ButtonPress ? EventType::mouse_down : EventType::mouse_up;
        e->button = (int)b.button;
        return true;
    }

    void make_selection_window()
    {
        selection_window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_atom_ = XInternAtom(dpy_, "CLIPBOARD", False);
        utf8_atom_ = XInternAtom(dpy_, "UTF8_STRING", False);
        targets_atom_ = XInternAtom(dpy_, "TARGETS", False);
        incoming_atom_ = XInternAtom(dpy_, "KERFA_SELECTION", False);
    }

    Atom selection_atom(Selection which) const { return which == Selection::clipboard ? clipboard_atom_ : XA_PRIMARY; }

    // The owner's text as UTF8_STRING. It answers within a moment; the
    // events that come meanwhile wait in Xlib's queue.
    void ask_selection(Atom selection, std::string *text)
    {
        XDeleteProperty(dpy_, selection_window_, incoming_atom_);
        XConvertSelection(dpy_, selection, utf8_atom_, incoming_atom_, selection_window_, CurrentTime);
        XFlush(dpy_);
        uint32_t until = now() + 1000;
        XEvent reply;
        while (!XCheckTypedWindowEvent(dpy_, selection_window_, SelectionNotify, &reply)) {
            uint32_t t = now();
            if (t >= until)
                return;
            pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
            ::poll(&p, 1, (int)(until - t));
        }
        if (reply.xselection.property == None)
            return;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy_, selection_window_, incoming_atom_, 0, 1L << 20, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            type == utf8_atom_ && format == 8 && data)
            text->assign((const char *)data, count);
        if (data)
            XFree(data);
    }

    // Another client asks for a selection this program owns, or takes it.
    bool serve_selection(const XEvent &x)
    {
        if (x.type == SelectionClear && x.xselectionclear.window == selection_window_) {
            owned_[x.xselectionclear.selection == clipboard_atom_ ? 0 : 1].clear();
            return true;
        }
        if (x.type != SelectionRequest || x.xselectionrequest.owner != selection_window_)
            return false;
        const XSelectionRequestEvent &r = x.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = dpy_;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        // A client of the oldest convention names no property: the target's.
        Atom property = r.property == None ? r.target : r.property;
        const std::string &text = owned_[r.selection == clipboard_atom_ ? 0 : 1];
        if (r.target == targets_atom_) {
            Atom offered[] = {targets_atom_, utf8_atom_};
            XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)offered, 2);
            reply.xselection.property = property;
        } else if (r.target == utf8_atom_) {
            XChangeProperty(dpy_, r.requestor, property, utf8_atom_, 8, PropModeReplace,
                            (const unsigned char *)text.data(), (int)text.size());
            reply.xselection.property = property;
        }
        XSendEvent(dpy_, r.requestor, False, 0, &reply);
        XFlush(dpy_);
        return true;
    }

    void free_image(XSurface &s)
    {
        if (!s.image)
            return;
        if (!s.converted)
            s.image->data = nullptr; // the pixels are the layer's
        XDestroyImage(s.image);
        s.image = nullptr;
    }

    void drop(XSurface &s)
    {
        if (s.ic) {
            XDestroyIC(s.ic);
            s.ic = nullptr;
        }
        free_image(s);
        if (s.window)
            XDestroyWindow(dpy_, s.window);
        s.window = 0;
        if (s.icon_window)
            XDestroyWindow(dpy_, s.icon_window);
        s.icon_window = 0;
    }

    // Without a window manager an iconified window leaves its icon at the
    // bottom of the screen, in a row with the others, as on the Windows 3.1
    // desktop; a click on it brings the window back. The icon is the
    // layer's size nearest to 32 pixels at the screen's density.
    void make_icon_window(XSurface &s)
    {
        int want = (int)(32 * std::max(1.0, dpi() / 96.0) + 0.5), best = 0;
        size_t at = 0, best_at = 0;
        while (at + 2 <= s.icons.size()) {
            int size = (int)s.icons[at];
            if (!best || std::abs(size - want) < std::abs(best - want)) {
                best = size;
                best_at = at + 2;
            }
            at += 2 + (size_t)size * s.icons[at + 1];
        }
        if (!best)
            return;
        s.icon_size = best;
        s.icon_pixels.assign((size_t)best * best, 0xC0C0C0);
        for (size_t i = 0; i < s.icon_pixels.size(); i++)
            if (s.icons[best_at + i] >> 24)
                s.icon_pixels[i] = s.icons[best_at + i] & 0xFFFFFF;
        int place = 0;
        for (auto &[id, other] : surfaces_)
            if (other.icon_window)
                place++;
        XSetWindowAttributes a{};
        a.background_pixel = 0xC0C0C0;
        a.override_redirect = True;
        a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask;
        int gap = best / 2;
        s.icon_window = XCreateWindow(dpy_, RootWindow(dpy_, screen_), gap + place * (best + gap),
                                      screen_height() - best - gap, (unsigned)best, (unsigned)best, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(dpy_, s.icon_window);
    }

    // The icon in the visual's own pixel format, whatever its depth.
    void draw_icon_window(XSurface &s)
    {
        unsigned size = (unsigned)s.icon_size;
        XImage *image = XCreateImage(dpy_, visual_, (unsigned)depth_, ZPixmap, 0, nullptr, size, size, 32, 0);
        if (!image)
            return;
        image->data = static_cast<char *>(std::calloc((size_t)image->bytes_per_line, size));
        if (!image->data) {
            XDestroyImage(image);
            return;
        }
        for (unsigned y = 0; y < size; y++)
            for (unsigned x = 0; x < size; x++) {
                uint32_t p = s.icon_pixels[(size_t)y * size + x];
                XPutPixel(image, (int)x, (int)y,
                          channel((p >> 16) & 0xFF, visual_->red_mask) | channel((p >> 8) & 0xFF, visual_->green_mask) |
                              channel(p & 0xFF, visual_->blue_mask));
            }
        XPutImage(dpy_, s.icon_window, gc_, image, 0, 0, 0, 0, size, size);
        XDestroyImage(image);
    }

    // An event on an icon window of ours: drawn, or the window restored.
    bool icon_event(const XEvent &x)
    {
        for (auto &[id, s] : surfaces_) {
            if (!s.icon_window || s.icon_window != x.xany.window)
                continue;
            if (x.type == Expose) {
                draw_icon_window(s);
            } else if (x.type == ButtonRelease) {
                XDestroyWindow(dpy_, s.icon_window);
                s.icon_window = 0;
                XMapRaised(dpy_, s.window);
                s.mapped = true;
                s.dirty = {0, 0, s.surface->width, s.surface->height};
                notice(id, s, false);
            }
            return true;
        }
        return false;
    }

    // The surface's pixels are 0x00RRGGBB words of the host's byte order.
    // A visual with those masks and 32-bit pixels shows them as they are
    // (Xlib swaps the bytes for a server of the other order); any other
    // gets an image of its own that each present converts into.
    void make_image(XSurface &s)
    {
        free_image(s);
        unsigned w = (unsigned)s.surface->width, h = (unsigned)s.surface->height;
        s.image = XCreateImage(dpy_, visual_, (unsigned)depth_, ZPixmap, 0, nullptr, w, h, 32, 0);
        if (!s.image)
            return;
        s.converted = !(visual_->red_mask == 0xFF0000 && visual_->green_mask == 0xFF00 &&
                        visual_->blue_mask == 0xFF && s.image->bits_per_pixel == 32);
        if (s.converted) {
            s.image->data = static_cast<char *>(std::calloc((size_t)s.image->bytes_per_line, h ? h : 1));
            if (!s.image->data)
                free_image(s);
            return;
        }
        s.image->byte_order = std::endian::native == std::endian::big ? MSBFirst : LSBFirst;
        s.image->data = (char *)s.surface->pixels;
    }

    void convert(XSurface &s, int l, int t, int r, int b)
    {
        for (int y = t; y < b; y++)
            for (int x = l; x < r; x++) {
                uint32_t p = s.surface->pixels[(size_t)y * s.surface->width + x];
                XPutPixel(s.image, x, y,
                          channel((p >> 16) & 0xFF, visual_->red_mask) | channel((p >> 8) & 0xFF, visual_->green_mask) |
                              channel(p & 0xFF, visual_->blue_mask));
            }
    }

    void put_all()
    {
        bool any = false;
        for (auto &[id, s] : surfaces_) {
            Rect &d = s.dirty;
            if (d.left >= d.right || d.top >= d.bottom || !s.mapped || !s.image)
                continue;
            const Rect &c = s.crop;
            int l = std::max(d.left, c.left), t = std::max(d.top, c.top);
            int r = std::min(d.right, s.surface->width - c.right), b = std::min(d.bottom, s.surface->height - c.bottom);
            if (l < r && t < b) {
                if (s.converted)
                    convert(s, l, t, r, b);
                else
                    s.image->data = (char *)s.surface->pixels;
                XPutImage(dpy_, s.window, gc_, s.image, l, t, l - c.left, t - c.top, (unsigned)(r - l),
                          (unsigned)(b - t));
                any = true;
            }
            d = {0, 0, 0, 0};
        }
        last_present_ = now();
        if (any)
            XFlush(dpy_);
    }

    int id_of(Window w)
    {
        for (auto &[id, s] : surfaces_)
            if (s.window == w)
                return id;
        return 0;
    }

    bool next(Event *event, bool)
    {
        if (!typed_.empty()) {
            *event = typed_.front();
            typed_.pop_front();
            return true;
        }
        while (XPending(dpy_)) {
            XEvent x;
            XNextEvent(dpy_, &x);
            // The input method takes the events of a composition.
            if (XFilterEvent(&x, None) || serve_selection(x))
                continue;
            // A tool that types by remapping keys (xdotool) changes the
            // map between two presses; it belongs to no window.
            if (x.type == MappingNotify) {
                XRefreshKeyboardMapping(&x.xmapping);
                continue;
            }
            if (translate(x, event))
                return true;
            if (!typed_.empty()) {
                *event = typed_.front();
                typed_.pop_front();
                return true;
            }
        }
        return false;
    }

    bool translate(XEvent &x, Event *e)
    {
        *e = Event();
        if (icon_event(x))
            return false;
        e->surface = id_of(x.xany.window);
        e->time = now();
        if (!e->surface)
            return false;
        switch (x.type) {
        case KeyPress:
        case KeyRelease:
            return key_event(x, e);
        case ButtonPress:
        case ButtonRelease:
            return button_event(x.xbutton, e);
        case MotionNotify:
            e->type = EventType::mouse_move;
            e->x = x.xmotion.x + crop_of(e->surface).left;
            e->y = x.xmotion.y + crop_of(e->surface).top;
            return true;
        case Expose: {
            XSurface *s = find(e->surface);
            if (s)
                present(e->surface, {x.xexpose.x + s->crop.left, x.xexpose.y + s->crop.top,
                                     x.xexpose.x + s->crop.left + x.xexpose.width,
                                     x.xexpose.y + s->crop.top + x.xexpose.height});
            return false;
        }
        case ClientMessage:
            if ((Atom)x.xclient.data.l[0] != delete_atom_)
                return false;
            e->type = EventType::close;
            return true;
        case ConfigureNotify:
            return configured(x.xconfigure, e);
        case UnmapNotify:
        case MapNotify:
        case PropertyNotify:
            mapping_changed(x, e->surface);
            return false;
        case FocusIn:
        case FocusOut:
            if (XSurface *s = find(e->surface); s && s->ic)
                (x.type == FocusIn ? XSetICFocus : XUnsetICFocus)(s->ic);
            e->type = x.type == FocusIn ? EventType::focus_in : EventType::focus_out;
            return true;
        }
        return false;
    }
};

} // namespace

std::unique_ptr<Display> make_x11()
{
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    ::Display *d = XOpenDisplay(name);
    if (!d)
        return nullptr;
    // Any true-colour visual: the pixels are converted to its masks.
    if (DefaultVisual(d, DefaultScreen(d))->c_class != TrueColor) {
        XCloseDisplay(d);
        return nullptr;
    }
    return std::make_unique<X11Display>(d);
}

} // namespace display
