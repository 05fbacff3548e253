// The X11 display (Xlib): each top-level window of the layer is an X window
// showing its surface's pixels, with the window's caption as its title.
// Presents are gathered per window and put on screen at most about 60 times
// a second, only the changed rectangle; keys, buttons, motion and the
// window manager's close box come back as display events, the wheel as
// notches. Focus changes on the desktop are reported but do not change the
// program's own focus. A connection that breaks (the server ended) is
// reported once as the display lost, and nothing of Xlib is called again:
// Xlib would otherwise end the process inside whatever call met the break.
// The keyboard, the selections and the window manager's hints and icons
// have files of their own beside this one (x11_display.h).
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <poll.h>

#include "platform/win/display/x11_display.h"

namespace display {

namespace {

constexpr uint32_t present_interval_ms = 16;

int ignore_errors(::Display *, XErrorEvent *)
{
    return 0;
}

// The program tells the user itself that the display is gone.
int quiet_io_error(::Display *)
{
    return 0;
}

void display_lost(::Display *, void *display)
{
    static_cast<X11Display *>(display)->mark_lost();
}

} // namespace

unsigned long channel(uint32_t value, unsigned long mask)
{
    if (!mask)
        return 0;
    int shift = std::countr_zero(mask), bits = std::popcount(mask);
    unsigned long v = bits <= 8 ? value >> (8 - bits) : (unsigned long)value << (bits - 8);
    return (v << shift) & mask;
}

X11Display::X11Display(::Display *d) : dpy_(d)
{
    screen_ = DefaultScreen(dpy_);
    visual_ = DefaultVisual(dpy_, screen_);
    depth_ = DefaultDepth(dpy_, screen_);
    gc_ = DefaultGC(dpy_, screen_);
    delete_atom_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
    ping_atom_ = XInternAtom(dpy_, "_NET_WM_PING", False);
    start_ = std::chrono::steady_clock::now();
    XSetErrorHandler(ignore_errors);
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(dpy_, display_lost, this);
    open_input_method();
    make_selection_window();
    make_drop_atoms();
}

X11Display::~X11Display()
{
    for (auto &[id, s] : surfaces_)
        drop(s);
    if (lost_)
        return;
    if (im_)
        XCloseIM(im_);
    XDestroyWindow(dpy_, selection_window_);
    XCloseDisplay(dpy_);
}

// Xft.dpi of the X resources, which desktops set for their scale;
// else the screen's physical density.
double X11Display::dpi()
{
    if (const char *xft = XGetDefault(dpy_, "Xft", "dpi")) {
        double value = std::strtod(xft, nullptr);
        if (value > 0)
            return value;
    }
    int mm = DisplayWidthMM(dpy_, screen_);
    return mm > 0 ? DisplayWidth(dpy_, screen_) * 25.4 / mm : 96.0;
}

// Grey levels need a visual that shows them: one of true or direct colour
// with at least five bits a channel. A shallower one keeps black and white.
bool X11Display::smooth_text()
{
    return (visual_->c_class == TrueColor || visual_->c_class == DirectColor) && depth_ >= 15;
}

int X11Display::create_surface(const Surface *surface, int x, int y, const char *title, bool decorated)
{
    if (lost_)
        return 0;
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
    Atom protocols[] = {delete_atom_, ping_atom_};
    XSetWMProtocols(dpy_, w, protocols, 2);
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

void X11Display::destroy_surface(int id)
{
    auto it = surfaces_.find(id);
    if (it == surfaces_.end())
        return;
    drop(it->second);
    surfaces_.erase(it);
    if (!lost_)
        XFlush(dpy_);
}

void X11Display::surface_changed(int id, const Surface *surface, int x, int y)
{
    XSurface *s = find(id);
    if (!s || lost_)
        return;
    s->surface = surface;
    s->x = x;
    s->y = y;
    make_image(*s);
    place(*s);
    s->dirty = {0, 0, surface->width, surface->height};
}

void X11Display::show(int id, bool visible)
{
    XSurface *s = find(id);
    if (!s || lost_)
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

void X11Display::raise_and_focus(int id)
{
    XSurface *s = find(id);
    if (!s || !s->mapped || lost_)
        return;
    XRaiseWindow(dpy_, s->window);
    XWindowAttributes wa;
    if (XGetWindowAttributes(dpy_, s->window, &wa) && wa.map_state == IsViewable)
        XSetInputFocus(dpy_, s->window, RevertToParent, CurrentTime);
}

void X11Display::present(int id, const Rect &r)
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

void X11Display::flush()
{
    put_all();
    if (!lost_)
        XFlush(dpy_);
}

bool X11Display::poll(Event *event)
{
    // Asking the server costs a system call; a work loop that pumps for
    // every block asks at most every few milliseconds.
    uint32_t t = now();
    if (!lost_ && t == last_poll_ && !XQLength(dpy_) && typed_.empty())
        return false;
    last_poll_ = t;
    if (now() - last_present_ >= present_interval_ms)
        put_all();
    return next(event, false);
}

bool X11Display::wait(Event *event, int timeout_ms)
{
    flush();
    uint32_t until = timeout_ms < 0 ? UINT32_MAX : now() + (uint32_t)timeout_ms;
    for (;;) {
        if (next(event, false))
            return true;
        uint32_t t = now();
        if (t >= until || lost_)
            return false;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&p, 1, timeout_ms < 0 ? -1 : (int)(until - t));
    }
}

uint32_t X11Display::now()
{
    auto d = std::chrono::steady_clock::now() - start_;
    return (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
}

// The window moved: the layer hears of the surface's new place.
bool X11Display::configured(const XConfigureEvent &x, Event *e)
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

Rect X11Display::crop_of(int id)
{
    XSurface *s = find(id);
    return s ? s->crop : Rect{0, 0, 0, 0};
}

XSurface *X11Display::find(int id)
{
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? nullptr : &it->second;
}

// Buttons 1 to 3 press and release; 4 and 5 are the wheel's notches,
// away from the user and towards.
bool X11Display::button_event(const XButtonEvent &b, Event *e)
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

void X11Display::free_image(XSurface &s)
{
    if (!s.image)
        return;
    if (!s.converted)
        s.image->data = nullptr; // the pixels are the layer's
    XDestroyImage(s.image);
    s.image = nullptr;
}

void X11Display::drop(XSurface &s)
{
    if (s.ic && !lost_) {
        XDestroyIC(s.ic);
        s.ic = nullptr;
    }
    free_image(s);
    if (s.window && !lost_)
        XDestroyWindow(dpy_, s.window);
    s.window = 0;
    if (s.icon_window && !lost_)
        XDestroyWindow(dpy_, s.icon_window);
    s.icon_window = 0;
}

// The surface's pixels are 0x00RRGGBB words of the host's byte order.
// A visual with those masks and 32-bit pixels shows them as they are
// (Xlib swaps the bytes for a server of the other order); any other
// gets an image of its own that each present converts into.
void X11Display::make_image(XSurface &s)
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

void X11Display::convert(XSurface &s, int l, int t, int r, int b)
{
    for (int y = t; y < b; y++)
        for (int x = l; x < r; x++) {
            uint32_t p = s.surface->pixels[(size_t)y * s.surface->width + x];
            XPutPixel(s.image, x, y,
                      channel((p >> 16) & 0xFF, visual_->red_mask) | channel((p >> 8) & 0xFF, visual_->green_mask) |
                          channel(p & 0xFF, visual_->blue_mask));
        }
}

void X11Display::put_all()
{
    if (lost_)
        return;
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

int X11Display::id_of(Window w)
{
    for (auto &[id, s] : surfaces_)
        if (s.window == w)
            return id;
    return 0;
}

bool X11Display::next(Event *event, bool)
{
    if (lost_) {
        if (lost_told_)
            return false;
        lost_told_ = true;
        *event = Event();
        event->type = EventType::lost;
        return true;
    }
    if (!typed_.empty()) {
        *event = typed_.front();
        typed_.pop_front();
        return true;
    }
    while (!lost_ && XPending(dpy_)) {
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
    // The break may come in any call: it is told at the next look.
    return lost_ && next(event, false);
}

bool X11Display::translate(XEvent &x, Event *e)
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
        if (is_drag_message(x.xclient)) {
            drag_event(x.xclient, e->surface);
            return false;
        }
        // A ping goes back to the root at once: the work's pump reads the
        // events, so a busy program answers and only a hung one does not.
        if ((Atom)x.xclient.data.l[0] == ping_atom_) {
            XEvent pong = x;
            pong.xclient.window = DefaultRootWindow(dpy_);
            XSendEvent(dpy_, pong.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &pong);
            return false;
        }
        if ((Atom)x.xclient.data.l[0] != delete_atom_)
            return false;
        e->type = EventType::close;
        return true;
    case ConfigureNotify:
        return configured(x.xconfigure, e);
    case SelectionNotify:
        return drop_data(x.xselection, e);
    case UnmapNotify:
    case MapNotify:
    case PropertyNotify:
        mapping_changed(x, e->surface);
        return false;
    case FocusIn:
    case FocusOut:
        // The pointer's focus and moves within the window are no change.
        if (x.xfocus.detail == NotifyPointer || x.xfocus.detail == NotifyInferior)
            return false;
        if (XSurface *s = find(e->surface); s && s->ic)
            (x.type == FocusIn ? XSetICFocus : XUnsetICFocus)(s->ic);
        e->type = x.type == FocusIn ? EventType::focus_in : EventType::focus_out;
        e->grabbed = x.xfocus.mode == NotifyGrab || x.xfocus.mode == NotifyUngrab;
        if (x.type == FocusIn)
            e->modifiers = held_modifiers();
        return true;
    }
    return false;
}

std::unique_ptr<Display> make_x11()
{
    const char *name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    ::Display *d = XOpenDisplay(name);
    if (!d)
        return nullptr;
    // A write to a server that is gone must fail, not end the process
    // before the display can be marked lost.
    std::signal(SIGPIPE, SIG_IGN);
    // Any true-colour visual: the pixels are converted to its masks.
    if (DefaultVisual(d, DefaultScreen(d))->c_class != TrueColor) {
        XCloseDisplay(d);
        return nullptr;
    }
    return std::make_unique<X11Display>(d);
}

} // namespace display
