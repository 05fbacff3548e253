// The desktop's CLIPBOARD and PRIMARY selections on the X11 display, served
// to and asked of other clients through a small window of our own that owns
// them: in UTF-8, and as Latin-1 STRING (TEXT too) for the clients older
// than UTF8_STRING, each character beyond Latin-1 a '?'.
#include <poll.h>
#include <string>

#include "platform/win/display/x11_display.h"
#include "platform/win/kernel/utf8.h"

namespace display {

namespace {

std::string latin1_of(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t c;
        i += (size_t)utf8::decode(text.data() + i, text.size() - i, &c);
        out += c <= 0xFF ? (char)c : '?';
    }
    return out;
}

std::string utf8_of_latin1(const unsigned char *data, unsigned long count)
{
    std::string out;
    char bytes[4];
    for (unsigned long i = 0; i < count; i++)
        out.append(bytes, (size_t)utf8::encode(data[i], bytes));
    return out;
}

} // namespace

void X11Display::set_selection(Selection which, const std::string &text)
{
    owned_[(int)which] = text;
    if (lost_)
        return;
    XSetSelectionOwner(dpy_, selection_atom(which), selection_window_, CurrentTime);
    XFlush(dpy_);
}

bool X11Display::get_selection(Selection which, std::string *text)
{
    text->clear();
    if (lost_)
        return false;
    Atom selection = selection_atom(which);
    Window owner = XGetSelectionOwner(dpy_, selection);
    if (owner == selection_window_)
        *text = owned_[(int)which];
    else if (owner != None)
        ask_selection(selection, text);
    return !text->empty();
}

void X11Display::make_selection_window()
{
    selection_window_ = XCreateSimpleWindow(dpy_, RootWindow(dpy_, screen_), 0, 0, 1, 1, 0, 0, 0);
    clipboard_atom_ = XInternAtom(dpy_, "CLIPBOARD", False);
    utf8_atom_ = XInternAtom(dpy_, "UTF8_STRING", False);
    text_atom_ = XInternAtom(dpy_, "TEXT", False);
    targets_atom_ = XInternAtom(dpy_, "TARGETS", False);
    incoming_atom_ = XInternAtom(dpy_, "KERFA_SELECTION", False);
}

// The owner's text as UTF8_STRING, or as STRING from an owner that has
// only that. It answers within a moment; the events that come meanwhile
// wait in Xlib's queue.
void X11Display::ask_selection(Atom selection, std::string *text)
{
    if (!convert_selection(selection, utf8_atom_, text))
        convert_selection(selection, XA_STRING, text);
}

bool X11Display::convert_selection(Atom selection, Atom target, std::string *text)
{
    XDeleteProperty(dpy_, selection_window_, incoming_atom_);
    XConvertSelection(dpy_, selection, target, incoming_atom_, selection_window_, CurrentTime);
    XFlush(dpy_);
    uint32_t until = now() + 1000;
    XEvent reply;
    while (!XCheckTypedWindowEvent(dpy_, selection_window_, SelectionNotify, &reply)) {
        uint32_t t = now();
        if (t >= until || lost_)
            return false;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        ::poll(&p, 1, (int)(until - t));
    }
    std::string bytes;
    Atom type = None;
    if (reply.xselection.property == None || !take_property(selection_window_, incoming_atom_, &bytes, &type))
        return false;
    if (type == utf8_atom_)
        *text = bytes;
    else if (type == XA_STRING)
        *text = utf8_of_latin1((const unsigned char *)bytes.data(), bytes.size());
    return type == utf8_atom_ || type == XA_STRING;
}

bool X11Display::take_property(Window w, Atom property, std::string *bytes, Atom *type)
{
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    bool taken = XGetWindowProperty(dpy_, w, property, 0, 1L << 20, True, AnyPropertyType, type, &format, &count,
                                    &after, &data) == Success &&
                 format == 8 && data;
    if (taken)
        bytes->assign((const char *)data, count);
    if (data)
        XFree(data);
    return taken;
}

// Another client asks for a selection this program owns, or takes it.
bool X11Display::serve_selection(const XEvent &x)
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
        Atom offered[] = {targets_atom_, utf8_atom_, XA_STRING, text_atom_};
        XChangeProperty(dpy_, r.requestor, property, XA_ATOM, 32, PropModeReplace, (unsigned char *)offered, 4);
        reply.xselection.property = property;
    } else if (r.target == utf8_atom_) {
        XChangeProperty(dpy_, r.requestor, property, utf8_atom_, 8, PropModeReplace,
                        (const unsigned char *)text.data(), (int)text.size());
        reply.xselection.property = property;
    } else if (r.target == XA_STRING || r.target == text_atom_) {
        // TEXT lets the owner choose the encoding: the one every client reads.
        std::string latin1 = latin1_of(text);
        XChangeProperty(dpy_, r.requestor, property, XA_STRING, 8, PropModeReplace,
                        (const unsigned char *)latin1.data(), (int)latin1.size());
        reply.xselection.property = property;
    }
    XSendEvent(dpy_, r.requestor, False, 0, &reply);
    XFlush(dpy_);
    return true;
}
} // namespace display
