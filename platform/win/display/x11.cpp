// The X11 display (Xlib): each top-level window of the layer is an X window
// showing its surface's pixels, with the window's caption as its title.
// Presents are gathered per window and put on screen at most about 60 times
// a second, only the changed rectangle; keys, buttons, motion and the
// window manager's close box come back as display events, keys as Windows
// virtual-key codes. Focus changes on the desktop are reported but do not
// change the program's own focus.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <map>
#include <poll.h>

#include "platform/win/display/display.h"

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
};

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
    }

    ~X11Display() override
    {
        for (auto &[id, s] : surfaces_)
            drop(s);
        XCloseDisplay(dpy_);
    }

    int screen_width() override { return DisplayWidth(dpy_, screen_); }
    int screen_height() override { return DisplayHeight(dpy_, screen_); }

    int create_surface(const Surface *surface, int x, int y, const char *title, bool decorated) override
    {
        XSetWindowAttributes a{};
        a.background_pixel = 0xC0C0C0;
        a.override_redirect = decorated ? False : True;
        a.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                       PointerMotionMask | StructureNotifyMask | FocusChangeMask;
        Window w = XCreateWindow(dpy_, RootWindow(dpy_, screen_), x, y, (unsigned)std::max(1, surface->width),
                                 (unsigned)std::max(1, surface->height), 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        if (!w)
            return 0;
        XStoreName(dpy_, w, title ? title : "");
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
        make_image(s);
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
        make_image(*s);
        XMoveResizeWindow(dpy_, s->window, x, y, (unsigned)std::max(1, surface->width),
                          (unsigned)std::max(1, surface->height));
        s->dirty = {0, 0, surface->width, surface->height};
    }

    void set_title(int id, const char *title) override
    {
        if (XSurface *s = find(id))
            XStoreName(dpy_, s->window, title ? title : "");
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
        if (t == last_poll_ && !XQLength(dpy_))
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

private:
    ::Display *dpy_;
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

    XSurface *find(int id)
    {
        auto it = surfaces_.find(id);
        return it == surfaces_.end() ? nullptr : &it->second;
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
        free_image(s);
        if (s.window)
            XDestroyWindow(dpy_, s.window);
        s.window = 0;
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
            int l = std::max(d.left, 0), t = std::max(d.top, 0);
            int r = std::min(d.right, s.surface->width), b = std::min(d.bottom, s.surface->height);
            if (l < r && t < b) {
                if (s.converted)
                    convert(s, l, t, r, b);
                else
                    s.image->data = (char *)s.surface->pixels;
                XPutImage(dpy_, s.window, gc_, s.image, l, t, l, t, (unsigned)(r - l), (unsigned)(b - t));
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
        while (XPending(dpy_)) {
            XEvent x;
            XNextEvent(dpy_, &x);
            if (translate(x, event))
                return true;
        }
        return false;
    }

    bool translate(XEvent &x, Event *e)
    {
        *e = Event();
        e->surface = id_of(x.xany.window);
        e->time = now();
        if (!e->surface)
            return false;
        switch (x.type) {
        case KeyPress:
        case KeyRelease: {
            KeySym k = XLookupKeysym(&x.xkey, 0);
            e->type = x.type == KeyPress ? EventType::key_down : EventType::key_up;
            e->key = virtual_key(k);
            unsigned st = x.xkey.state;
            e->modifiers = ((st & ShiftMask) ? (unsigned)mod_shift : 0u) | ((st & ControlMask) ? (unsigned)mod_control : 0u) |
                           ((st & Mod1Mask) ? (unsigned)mod_alt : 0u);
            return e->key != 0;
        }
        case ButtonPress:
        case ButtonRelease:
            if (x.xbutton.button != 1 && x.xbutton.button != 3)
                return false;
            e->type = x.type == ButtonPress ? EventType::mouse_down : EventType::mouse_up;
            e->button = (int)x.xbutton.button;
            e->x = x.xbutton.x;
            e->y = x.xbutton.y;
            return true;
        case MotionNotify:
            e->type = EventType::mouse_move;
            e->x = x.xmotion.x;
            e->y = x.xmotion.y;
            return true;
        case Expose: {
            XSurface *s = find(e->surface);
            if (s)
                present(e->surface, {x.xexpose.x, x.xexpose.y, x.xexpose.x + x.xexpose.width,
                                     x.xexpose.y + x.xexpose.height});
            return false;
        }
        case ClientMessage:
            if ((Atom)x.xclient.data.l[0] != delete_atom_)
                return false;
            e->type = EventType::close;
            return true;
        case ConfigureNotify: {
            Window child;
            int rx = 0, ry = 0;
            XTranslateCoordinates(dpy_, x.xconfigure.window, RootWindow(dpy_, screen_), 0, 0, &rx, &ry, &child);
            e->type = EventType::moved;
            e->x = rx;
            e->y = ry;
            return true;
        }
        case FocusIn:
        case FocusOut:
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
