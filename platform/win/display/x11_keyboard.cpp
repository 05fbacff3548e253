// The keyboard of the X11 display: keys as Windows virtual-key codes, with
// the character typed through the X input method (Xutf8LookupString) in the
// locale's UTF-8, or the keysym's own character where there is no method.
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <string>

#include "platform/win/display/x11_display.h"
#include "platform/win/kernel/utf8.h"

namespace display {

namespace {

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

} // namespace

// Xlib's input methods follow the locale's character type, which must
// be UTF-8 like the programs' strings: the user's when it is, else
// C.UTF-8.
void X11Display::open_input_method()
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
void X11Display::make_input_context(XSurface &s)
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
std::string X11Display::typed_text(XKeyEvent &key)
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

unsigned X11Display::held_modifiers()
{
    char held[32];
    XQueryKeymap(dpy_, held);
    auto down = [&](KeySym sym) {
        KeyCode code = XKeysymToKeycode(dpy_, sym);
        return code && (held[code / 8] & (1 << (code % 8)));
    };
    return (down(XK_Shift_L) || down(XK_Shift_R) ? (unsigned)mod_shift : 0u) |
           (down(XK_Control_L) || down(XK_Control_R) ? (unsigned)mod_control : 0u) |
           (down(XK_Alt_L) || down(XK_Alt_R) ? (unsigned)mod_alt : 0u);
}

bool X11Display::key_event(XEvent &x, Event *e)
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
} // namespace display
