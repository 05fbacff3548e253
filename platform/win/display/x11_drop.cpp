// Files dropped from the desktop onto a window of the X11 display, by the
// XDND protocol (versions 3 to 5) that file managers speak: a window that
// takes drops says so in XdndAware; a drag that offers text/uri-list is
// accepted for copying, the list is asked of the source's XdndSelection at
// the drop, and its file:// URIs on this machine come back to the layer as
// host paths, in one drop event. Anything else (other hosts, other
// schemes, a drag without a list) is refused, and the source always hears
// how the drop ended.
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/win/display/x11_display.h"

namespace display {

namespace {

constexpr long xdnd_version = 5;

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The host a file URI names is this machine when it is empty, "localhost"
// or the machine's own name.
bool this_host(const std::string &host)
{
    if (host.empty() || host == "localhost")
        return true;
    char name[HOST_NAME_MAX + 1] = {};
    return gethostname(name, sizeof name - 1) == 0 && host == name;
}

// The path of a file:// URI on this machine, its %XX escapes undone;
// false for another scheme, another host, a bad escape or a NUL.
bool file_of_uri(const std::string &uri, std::string *path)
{
    const std::string scheme = "file:";
    if (uri.compare(0, scheme.size(), scheme) != 0)
        return false;
    std::string rest = uri.substr(scheme.size());
    if (rest.compare(0, 2, "//") == 0) {
        size_t slash = rest.find('/', 2);
        if (slash == std::string::npos || !this_host(rest.substr(2, slash - 2)))
            return false;
        rest = rest.substr(slash);
    }
    if (rest.empty() || rest[0] != '/')
        return false;
    path->clear();
    for (size_t i = 0; i < rest.size(); i++) {
        char c = rest[i];
        if (c == '%') {
            int high = i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
            int low = high >= 0 ? hex_value(rest[i + 2]) : -1;
            if (low < 0)
                return false;
            c = (char)(high * 16 + low);
            i += 2;
        }
        if (c == '\0')
            return false;
        *path += c;
    }
    return true;
}

std::vector<std::string> local_files(const std::string &list)
{
    std::vector<std::string> files;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string path;
        if (!line.empty() && line[0] != '#' && file_of_uri(line, &path))
            files.push_back(path);
    }
    return files;
}

} // namespace

std::vector<std::string> files_of_uri_list(const std::string &list)
{
    return local_files(list);
}

void X11Display::make_drop_atoms()
{
    xdnd_.aware = atom("XdndAware");
    xdnd_.enter = atom("XdndEnter");
    xdnd_.position = atom("XdndPosition");
    xdnd_.status = atom("XdndStatus");
    xdnd_.leave = atom("XdndLeave");
    xdnd_.drop = atom("XdndDrop");
    xdnd_.finished = atom("XdndFinished");
    xdnd_.selection = atom("XdndSelection");
    xdnd_.type_list = atom("XdndTypeList");
    xdnd_.copy = atom("XdndActionCopy");
    xdnd_.uri_list = atom("text/uri-list");
}

void X11Display::accept_drops(int id, bool accept)
{
    XSurface *s = find(id);
    if (!s || lost_)
        return;
    s->drops = accept;
    if (accept) {
        Atom version = (Atom)xdnd_version;
        XChangeProperty(dpy_, s->window, xdnd_.aware, XA_ATOM, 32, PropModeReplace, (unsigned char *)&version, 1);
    } else {
        XDeleteProperty(dpy_, s->window, xdnd_.aware);
    }
}

bool X11Display::is_drag_message(const XClientMessageEvent &m)
{
    Atom type = m.message_type;
    return type == xdnd_.enter || type == xdnd_.position || type == xdnd_.leave || type == xdnd_.drop;
}

// Whether the drag offers a list of URIs: among the three types of the
// enter message, or in the source's XdndTypeList when it has more.
bool X11Display::offers_uri_list(const XClientMessageEvent &enter)
{
    if (!(enter.data.l[1] & 1)) {
        for (int i = 2; i <= 4; i++)
            if ((Atom)enter.data.l[i] == xdnd_.uri_list)
                return true;
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool offered = false;
    if (XGetWindowProperty(dpy_, (Window)enter.data.l[0], xdnd_.type_list, 0, 256, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        format == 32 && data)
        for (unsigned long i = 0; i < count && !offered; i++)
            offered = ((Atom *)data)[i] == xdnd_.uri_list;
    if (data)
        XFree(data);
    return offered;
}

void X11Display::send_to_source(Atom type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy_;
    e.xclient.window = drag_.source;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)drag_.target;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy_, drag_.source, False, NoEventMask, &e);
    XFlush(dpy_);
}

void X11Display::finish_drag(bool accepted)
{
    // Before version 5 the finish says nothing of the result.
    send_to_source(xdnd_.finished, accepted ? 1 : 0, accepted ? (long)xdnd_.copy : (long)None, 0, 0);
    drag_ = Drag();
}

void X11Display::drag_event(const XClientMessageEvent &m, int id)
{
    XSurface *s = find(id);
    if (!s)
        return;
    Atom type = m.message_type;
    if (type == xdnd_.enter) {
        drag_ = Drag();
        drag_.source = (Window)m.data.l[0];
        drag_.target = s->window;
        drag_.version = (long)((unsigned long)m.data.l[1] >> 24);
        drag_.uris = drag_.version >= 3 && offers_uri_list(m);
        return;
    }
    if ((Window)m.data.l[0] != drag_.source || !drag_.source)
        return;
    if (type == xdnd_.position) {
        int rx = (int)(((unsigned long)m.data.l[2] >> 16) & 0xFFFF), ry = (int)(m.data.l[2] & 0xFFFF);
        Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(dpy_, RootWindow(dpy_, screen_), s->window, rx, ry, &x, &y, &child);
        drag_.x = x + s->crop.left;
        drag_.y = y + s->crop.top;
        drag_.time = drag_.version >= 1 ? (Time)m.data.l[3] : CurrentTime;
        bool accept = drag_.uris && s->drops;
        // The whole window takes the drop: no rectangle to stay quiet in.
        send_to_source(xdnd_.status, accept ? 1 : 0, 0, 0, accept ? (long)xdnd_.copy : (long)None);
        return;
    }
    if (type == xdnd_.leave) {
        drag_ = Drag();
        return;
    }
    // The drop: the list is asked for; the finish waits for its answer.
    if (!drag_.uris || !s->drops) {
        finish_drag(false);
        return;
    }
    if (drag_.version >= 1)
        drag_.time = (Time)m.data.l[2];
    drag_.surface = id;
    XConvertSelection(dpy_, xdnd_.selection, xdnd_.uri_list, xdnd_.selection, s->window, drag_.time);
    XFlush(dpy_);
    return;
}

bool X11Display::drop_data(const XSelectionEvent &x, Event *e)
{
    if (x.selection != xdnd_.selection || !drag_.source || !drag_.surface)
        return false;
    std::string list;
    Atom type = None;
    if (x.property != None)
        take_property(x.requestor, x.property, &list, &type);
    std::vector<std::string> files = files_of_uri_list(list);
    int surface = drag_.surface, x_at = drag_.x, y_at = drag_.y;
    finish_drag(!files.empty());
    if (files.empty())
        return false;
    e->type = EventType::drop;
    e->surface = surface;
    e->x = x_at;
    e->y = y_at;
    e->files = std::move(files);
    return true;
}

} // namespace display
