// What a window manager learns of each window of the X11 display: its title,
// class, process, icon, fixed size, owner and type; while one runs, its
// decoration takes the place of our frame and caption, which the X window
// leaves out (the surface keeps them, so the layer's sizes stay as they
// are). Without a manager an iconified window shows an icon of our own.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/win/display/x11_display.h"

namespace display {

void X11Display::set_title(int id, const char *title)
{
    if (XSurface *s = find(id); s && !lost_)
        store_name(s->window, title);
}

void X11Display::set_hints(int id, const WindowHints &hints)
{
    XSurface *s = find(id);
    if (!s || lost_)
        return;
    s->placed = hints.placed;
    s->icons = hints.icon;
    s->crop = {0, 0, 0, 0};
    if (s->decorated && manager_running())
        s->crop = {hints.frame_left, hints.frame_top, hints.frame_right, hints.frame_bottom};
    tell_manager(*s, hints);
    place(*s);
}

void X11Display::iconify(int id)
{
    XSurface *s = find(id);
    if (!s || !s->mapped || lost_)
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

// The window manager's view of a window: WM_CLASS, the owner it is
// transient for and its type, the process and machine, the size hints
// and the icon. _NET_WM_ICON is 32-bit data, which Xlib takes as longs.
void X11Display::tell_manager(const XSurface &s, const WindowHints &hints)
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
void X11Display::place(XSurface &s)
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
void X11Display::notice(int id, XSurface &s, bool iconic)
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
void X11Display::mapping_changed(const XEvent &x, int id)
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

// The title as WM_NAME and, in UTF-8, as _NET_WM_NAME.
void X11Display::store_name(Window w, const char *title)
{
    const char *text = title ? title : "";
    XStoreName(dpy_, w, text);
    XChangeProperty(dpy_, w, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, PropModeReplace,
                    (const unsigned char *)text, (int)std::strlen(text));
}

// Whether a window manager runs on the screen: one that follows the
// desktop conventions names its check window on the root, any other
// owns the WM_Sn selection.
bool X11Display::manager_running()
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

// Without a window manager an iconified window leaves its icon at the
// bottom of the screen, in a row with the others, as on the Windows 3.1
// desktop; a click on it brings the window back. The icon is the
// layer's size nearest to 32 pixels at the screen's density.
void X11Display::make_icon_window(XSurface &s)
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
void X11Display::draw_icon_window(XSurface &s)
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
bool X11Display::icon_event(const XEvent &x)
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
// _NET_WORKAREA holds x, y, width and height for every desktop: the current
// one's, where the manager names it.
Rect X11Display::work_area()
{
    Rect whole{0, 0, screen_width(), screen_height()};
    if (lost_)
        return whole;
    Window root = RootWindow(dpy_, screen_);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long desktop = 0;
    if (XGetWindowProperty(dpy_, root, atom("_NET_CURRENT_DESKTOP"), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        format == 32 && count == 1)
        desktop = ((long *)data)[0];
    if (data)
        XFree(data);
    data = nullptr;
    Rect area = whole;
    if (XGetWindowProperty(dpy_, root, atom("_NET_WORKAREA"), 0, 1024, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        format == 32 && desktop >= 0 && count >= (unsigned long)(desktop + 1) * 4) {
        const long *a = (const long *)data + desktop * 4;
        if (a[2] > 0 && a[3] > 0)
            area = {(int)a[0], (int)a[1], (int)(a[0] + a[2]), (int)(a[1] + a[3])};
    }
    if (data)
        XFree(data);
    return area;
}

int X11Display::others_shown()
{
    ::Window root_back, parent, *children = nullptr;
    unsigned count = 0;
    if (lost_ || !XQueryTree(dpy_, DefaultRootWindow(dpy_), &root_back, &parent, &children, &count))
        return 0;
    int shown = 0;
    for (unsigned i = 0; i < count; i++) {
        bool ours = false;
        for (const auto &[id, s] : surfaces_)
            ours = ours || s.window == children[i];
        XWindowAttributes wa;
        if (ours || !XGetWindowAttributes(dpy_, children[i], &wa) || wa.map_state != IsViewable ||
            wa.override_redirect)
            continue;
        // Under a window manager the root's children are its frames, which
        // carry no class of ours: the manager places the windows.
        XClassHint hint{};
        if (!XGetClassHint(dpy_, children[i], &hint))
            continue;
        if (hint.res_name && (std::strcmp(hint.res_name, "wkerfa") == 0 || std::strcmp(hint.res_name, "wmendra") == 0))
            shown++;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    XFree(children);
    return shown;
}

} // namespace display
