// Another X client beside the window programs in the real-window tests: it
// reads the CLIPBOARD in a target of its choice, owns the CLIPBOARD as an
// old client does (STRING only), drags files onto a window by the XDND
// protocol as a file manager does (version 5, text/uri-list), and pings a
// window as a window manager does (_NET_WM_PING). It prints
// what it saw on standard output and answers 0 when the other side did its
// part, 1 when it refused, 2 on a wrong use.
//
// Usage: x_peer paste TARGET          (UTF8_STRING, STRING, TEXT, TARGETS)
//        x_peer own-string TEXT       (TEXT in UTF-8, offered as Latin-1)
//        x_peer drop WINDOW URI...    (WINDOW as xdotool prints it)
//        x_peer drop-leave WINDOW URI (enters, moves, leaves without dropping)
//        x_peer ping WINDOW           (the answer comes back to the root)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

Display *dpy;
Window own; // our window: the requestor, the owner and the drag source

Atom atom(const char *name)
{
    return XInternAtom(dpy, name, False);
}

// The next event that pick takes, waiting at most ten seconds (a program
// on a loaded machine answers in far less; never answering is the fault).
template <typename Pick> bool next_event(XEvent *event, Pick pick)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        while (XPending(dpy)) {
            XNextEvent(dpy, event);
            if (pick(*event))
                return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, (int)left.count());
    }
}

// Answers a request for a selection: with count items of data in type
// (format 8 or 32), or as refused when type is None.
void answer(const XSelectionRequestEvent &r, Atom type, int format, const void *data, int count)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    if (type != None) {
        XChangeProperty(dpy, r.requestor, r.property, type, format, PropModeReplace, (const unsigned char *)data,
                        count);
        reply.xselection.property = r.property;
    }
    XSendEvent(dpy, r.requestor, False, 0, &reply);
    XFlush(dpy);
}

int paste(const char *target_name)
{
    Atom clipboard = atom("CLIPBOARD"), target = atom(target_name), into = atom("X_PEER");
    XConvertSelection(dpy, clipboard, target, into, own, CurrentTime);
    XEvent e;
    if (!next_event(&e, [](const XEvent &x) { return x.type == SelectionNotify; }) ||
        e.xselection.property == None) {
        std::printf("refused\n");
        return 1;
    }
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(dpy, own, into, 0, 1L << 20, True, AnyPropertyType, &type, &format, &count, &after, &data);
    char *type_name = XGetAtomName(dpy, type);
    std::printf("type %s\n", type_name ? type_name : "?");
    XFree(type_name);
    if (format == 32) {
        for (unsigned long i = 0; i < count; i++) {
            char *name = XGetAtomName(dpy, (Atom)((long *)data)[i]);
            std::printf("%s\n", name ? name : "?");
            XFree(name);
        }
    } else if (data) {
        std::fwrite(data, 1, count, stdout);
        std::printf("\n");
    }
    if (data)
        XFree(data);
    return 0;
}

// Serves text as STRING until another client takes the CLIPBOARD.
int own_string(const char *text)
{
    Atom clipboard = atom("CLIPBOARD"), targets = atom("TARGETS");
    std::string latin1;
    for (const unsigned char *p = (const unsigned char *)text; *p; p++)
        if (*p < 0x80)
            latin1 += (char)*p;
        else if ((*p & 0xE0) == 0xC0 && p[1])
            latin1 += (char)(((p[0] & 0x1F) << 6) | (p[1] & 0x3F)), p++;
    XSetSelectionOwner(dpy, clipboard, own, CurrentTime);
    if (XGetSelectionOwner(dpy, clipboard) != own)
        return 1;
    std::printf("owned\n");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == SelectionClear)
            return 0;
        if (e.type != SelectionRequest)
            continue;
        const XSelectionRequestEvent &r = e.xselectionrequest;
        Atom offered[] = {targets, XA_STRING};
        if (r.target == targets)
            answer(r, XA_ATOM, 32, offered, 2);
        else if (r.target == XA_STRING)
            answer(r, XA_STRING, 8, latin1.data(), (int)latin1.size());
        else
            answer(r, None, 8, nullptr, 0);
        std::printf("asked for %s\n", r.target == XA_STRING ? "STRING" : r.target == targets ? "TARGETS" : "other");
        std::fflush(stdout);
    }
}

void send_xdnd(Window target, const char *type, long l1, long l2, long l3, long l4)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)own;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

// Drags the URIs from outside onto the middle of the window and drops them
// there (or leaves again), answering the target's request for the data.
int drag(Window target, const std::vector<std::string> &uris, bool drop)
{
    Atom aware_atom = atom("XdndAware"), uri_list = atom("text/uri-list"), copy = atom("XdndActionCopy");
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, target, aware_atom, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) !=
            Success ||
        !data || count < 1) {
        std::printf("not aware\n");
        return 1;
    }
    long version = std::min(5L, (long)*(Atom *)data);
    XFree(data);
    std::printf("aware %ld\n", version);
    std::string list;
    for (const std::string &u : uris)
        list += u + "\r\n";
    XSetSelectionOwner(dpy, atom("XdndSelection"), own, CurrentTime);
    XWindowAttributes wa;
    XGetWindowAttributes(dpy, target, &wa);
    int x, y;
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), wa.width / 2, wa.height / 2, &x, &y, &child);

    send_xdnd(target, "XdndEnter", version << 24, (long)uri_list, 0, 0);
    send_xdnd(target, "XdndPosition", 0, ((long)x << 16) | y, CurrentTime, (long)copy);
    XEvent e;
    Atom status = atom("XdndStatus");
    if (!next_event(&e, [&](const XEvent &ev) { return ev.type == ClientMessage && ev.xclient.message_type == status; })) {
        std::printf("no status\n");
        return 1;
    }
    bool accepted = e.xclient.data.l[1] & 1;
    std::printf("status %s\n", accepted ? "accept" : "refuse");
    if (!drop || !accepted) {
        send_xdnd(target, "XdndLeave", 0, 0, 0, 0);
        return drop ? 1 : 0;
    }
    send_xdnd(target, "XdndDrop", 0, CurrentTime, 0, 0);
    Atom finished = atom("XdndFinished");
    for (;;) {
        if (!next_event(&e, [&](const XEvent &ev) {
                return ev.type == SelectionRequest || (ev.type == ClientMessage && ev.xclient.message_type == finished);
            })) {
            std::printf("no finish\n");
            return 1;
        }
        if (e.type == ClientMessage)
            break;
        const XSelectionRequestEvent &r = e.xselectionrequest;
        answer(r, r.target == uri_list ? uri_list : None, 8, list.data(), (int)list.size());
    }
    bool done = e.xclient.data.l[1] & 1;
    std::printf("finished %s\n", done ? "accepted" : "refused");
    return done ? 0 : 1;
}

// Pings the window as a manager does and waits for the answer, which the
// client sends back to the root window with the same timestamp.
int ping(Window target)
{
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    Atom protocols = atom("WM_PROTOCOLS"), ping_atom = atom("_NET_WM_PING");
    const long stamp = 4242;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)ping_atom;
    e.xclient.data.l[1] = stamp;
    e.xclient.data.l[2] = (long)target;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
    bool answered = next_event(&e, [&](const XEvent &x) {
        return x.type == ClientMessage && x.xclient.window == root && x.xclient.message_type == protocols &&
               (Atom)x.xclient.data.l[0] == ping_atom && x.xclient.data.l[1] == stamp &&
               (Window)x.xclient.data.l[2] == target;
    });
    std::printf(answered ? "pong\n" : "no answer\n");
    return answered ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "x_peer: no display\n");
        return 2;
    }
    own = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    std::string mode = argv[1];
    int result = 2;
    if (mode == "paste")
        result = paste(argv[2]);
    else if (mode == "own-string")
        result = own_string(argv[2]);
    else if ((mode == "drop" || mode == "drop-leave") && argc >= 4)
        result = drag((Window)std::strtoul(argv[2], nullptr, 0), std::vector<std::string>(argv + 3, argv + argc),
                      mode == "drop");
    else if (mode == "ping")
        result = ping((Window)std::strtoul(argv[2], nullptr, 0));
    std::fflush(stdout);
    XCloseDisplay(dpy);
    return result;
}
