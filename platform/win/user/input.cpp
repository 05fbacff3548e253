// Input: the display's events turned into messages at the moment a task
// asks for one, so keys go to the focus as it is then (a Tab that moves the
// focus sends the next key elsewhere); mouse hit-testing, activation by
// click and double clicks by the class's CS_DBLCLKS; the key state that
// GetKeyState answers, kept as the messages are taken; and the characters
// TranslateMessage makes of keys on a US keyboard.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/kernel/utf8.h"
#include "platform/win/user/user_internal.h"

namespace {

BYTE keys[256];
DWORD message_time = 0;

// The last button press, for double clicks.
HWND last_click_window = 0;
DWORD last_click_time = 0;
int last_click_x = -100, last_click_y = -100;
bool last_was_double = false;

// Alt went down and no other key since: its release selects the menu bar.
bool alt_alone = false;

} // namespace

bool alt_was_alone()
{
    return alt_alone;
}

void update_keys(const MSG &m)
{
    UINT vk = m.wParam & 0xFF;
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (!(keys[vk] & 0x80))
            keys[vk] ^= 0x01;
        keys[vk] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        keys[vk] &= ~0x80;
        break;
    }
}

namespace {

void queue_input(Window *w, UINT message, WPARAM wParam, LPARAM lParam, const display::Event &e)
{
    MSG m{};
    m.hwnd = w->handle;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = e.time;
    Window *top = top_of(w);
    m.pt.x = (int16_t)(top->rect.left + e.x);
    m.pt.y = (int16_t)(top->rect.top + e.y);
    Task *t = w->task ? w->task : current_task();
    if (t)
        t->input.push_back(m);
}

Window *top_by_display(int id)
{
    for (HWND h : top_level_windows())
        if (Window *w = window_of(h); w && w->display_id == id)
            return w;
    return nullptr;
}

void mouse_event(const display::Event &e)
{
    Window *top = top_by_display(e.surface);
    if (!top)
        return;
    Window *target = nullptr;
    if (caption_dragging(e))
        return;
    if (Window *sd = scroll_dragging()) {
        scroll_mouse(sd, e.type == display::EventType::mouse_up ? WM_LBUTTONUP : WM_MOUSEMOVE, e.x, e.y);
        return;
    }
    HWND capture = GetCapture();
    if (capture && window_of(capture))
        target = window_of(capture);
    else
        target = window_of(window_from_surface_point(top, e.x, e.y));
    if (!target)
        return;
    Window *ttop = top_of(target);
    display::Rect c = surface_client(target);
    display::Rect origin = surface_client(target);
    int cx = e.x - origin.left, cy = e.y - origin.top;
    if (capture && ttop != top) {
        // Captured moves over another window arrive in the captor's coordinates.
        cx = top->rect.left + e.x - (ttop->rect.left + origin.left);
        cy = top->rect.top + e.y - (ttop->rect.top + origin.top);
    }
    bool in_client = capture || (e.x >= c.left && e.x < c.right && e.y >= c.top && e.y < c.bottom);
    WPARAM flags = 0;
    if (keys[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    if (e.type == display::EventType::mouse_move) {
        if (keys[VK_LBUTTON] & 0x80)
            flags |= MK_LBUTTON;
        if (in_client)
            queue_input(target, WM_MOUSEMOVE, flags, MAKELONG(cx, cy), e);
        return;
    }
    bool down = e.type == display::EventType::mouse_down;
    bool left = e.button != 3 && e.button != 2;
    if (left) {
        if (down)
            keys[VK_LBUTTON] |= 0x80;
        else
            keys[VK_LBUTTON] &= ~0x80;
    }
    if (down) {
        // A press on a window disabled by a modal dialog goes nowhere.
        Window *t = top_of(target);
        if (!t->enabled || !target->enabled) {
            MessageBeep(0);
            return;
        }
        if (active_window() != t->handle) {
            // The activation runs the programs' procedures, which may
            // destroy the window clicked on or its top-level window.
            HWND target_handle = target->handle, top_handle = top->handle;
            activate(t, WA_CLICKACTIVE);
            target = window_of(target_handle);
            top = window_of(top_handle);
            if (!target || !top)
                return;
        }
    }
    bool dbl = false;
    if (down && left) {
        int dist = GetSystemMetrics(SM_CXDOUBLECLK);
        dbl = !last_was_double && last_click_window == target->handle && e.time - last_click_time <= 500 &&
              std::abs(e.x - last_click_x) <= dist && std::abs(e.y - last_click_y) <= dist;
        last_was_double = dbl;
        last_click_window = target->handle;
        last_click_time = e.time;
        last_click_x = e.x;
        last_click_y = e.y;
    }
    if (!in_client) {
        int hit = hit_test(target, e.x, e.y);
        if (!left)
            return;
        UINT m = down ? (dbl ? WM_NCLBUTTONDBLCLK : WM_NCLBUTTONDOWN) : WM_NCLBUTTONUP;
        POINT p{(int16_t)(top->rect.left + e.x), (int16_t)(top->rect.top + e.y)};
        queue_input(target, m, (WPARAM)hit, MAKELONG(p.x, p.y), e);
        return;
    }
    UINT m;
    if (left) {
        if (down && dbl && (target->cls->style & CS_DBLCLKS))
            m = WM_LBUTTONDBLCLK;
        else
            m = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (down)
            flags |= MK_LBUTTON;
    } else if (e.button == 2) {
        m = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    } else {
        m = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    }
    queue_input(target, m, flags, MAKELONG(cx, cy), e);
}

void wheel_event(const display::Event &e)
{
    Window *top = top_by_display(e.surface);
    if (!top || !top->enabled || e.notches == 0)
        return;
    Window *target = window_of(window_from_surface_point(top, e.x, e.y));
    if (!target || !target->enabled)
        return;
    int distance = std::clamp(e.notches * WHEEL_DELTA, -32768, 32767);
    queue_input(target, WM_MOUSEWHEEL, (WPARAM)(int16_t)distance,
                MAKELONG(top->rect.left + e.x, top->rect.top + e.y), e);
}

// A character that the keys alone do not give (from an input method or a
// layout other than US) comes as VK_PROCESSKEY followed by the WM_CHAR
// bytes of its UTF-8 sequence, so TranslateMessage makes nothing of it.
bool input_method_char(Window *target, const display::Event &e)
{
    unsigned c = e.text;
    if (e.type != display::EventType::key_down || c == 0 || (keys[VK_CONTROL] & 0x80) || (keys[VK_MENU] & 0x80))
        return false;
    if (c < 0x80 && e.key != 0 && key_char(e.key & 0xFF, keys[VK_SHIFT] & 0x80, keys[VK_CAPITAL] & 0x01) == (int)c)
        return false;
    if (c < 0x20 || c == 0x7F)
        return false;
    char bytes[4];
    int n = utf8::encode(c, bytes);
    if (n == 0)
        return false;
    queue_input(target, WM_KEYDOWN, VK_PROCESSKEY, 1, e);
    for (int k = 0; k < n; k++)
        queue_input(target, WM_CHAR, (WPARAM)(unsigned char)bytes[k], 1, e);
    return true;
}

void key_event(const display::Event &e)
{
    bool down = e.type == display::EventType::key_down;
    UINT vk = e.key & 0xFF;
    bool first_alt = down && vk == VK_MENU && !(keys[VK_MENU] & 0x80);
    if (down)
        alt_alone = false;
    if (down && menu_open() && menu_route_key(vk))
        return;
    if (down && menu_bar_selected() && menu_route_bar_key(vk)) {
        if (vk == VK_MENU)
            keys[VK_MENU] |= 0x80;
        return;
    }
    if (first_alt)
        alt_alone = true;
    HWND focus = GetFocus(), active = active_window();
    Window *target = focus ? window_of(focus) : nullptr;
    if (!target && active)
        target = window_of(active);
    if (!target) {
        if (!down)
            keys[vk] &= ~0x80;
        return;
    }
    if (input_method_char(target, e))
        return;
    // F10 is the menu key, as Alt: it comes as a system key.
    bool alt = (keys[VK_MENU] & 0x80) || vk == VK_MENU || vk == VK_F10;
    if (vk == VK_MENU && !down)
        alt = true;
    UINT m = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    DWORD l = 1;
    if (alt)
        l |= 1u << 29;
    if (!down)
        l |= (1u << 30) | (1u << 31);
    else if (keys[vk] & 0x80)
        l |= 1u << 30;
    MSG probe{};
    probe.message = m;
    probe.wParam = (WPARAM)vk;
    update_keys(probe);
    queue_input(target, m, (WPARAM)vk, (LPARAM)l, e);
}

// The window became an icon or came back: WS_MINIMIZE tells IsIconic, the
// program hears WM_SIZE in its queue (as it hears the close box), and a
// restored window is painted again, frame and children.
void iconic_changed(Window *top, bool iconic, uint32_t time)
{
    if (!top->task || iconic == ((top->style & WS_MINIMIZE) != 0))
        return;
    MSG m{};
    m.hwnd = top->handle;
    m.message = WM_SIZE;
    m.time = time;
    if (iconic) {
        top->style |= WS_MINIMIZE;
        m.wParam = SIZE_MINIMIZED;
    } else {
        top->style &= ~WS_MINIMIZE;
        RECT rc;
        GetClientRect(top->handle, &rc);
        m.wParam = SIZE_RESTORED;
        m.lParam = MAKELONG(rc.right, rc.bottom);
        top->frame = true;
        invalidate_uncovered(top, &rc, 0);
    }
    top->task->input.push_back(m);
}

} // namespace

// Turns one display event into messages.
// The keyboard as the display says it is when the window gets the focus:
// what was held when it left is let go (its releases went to another
// window), and Shift, Control and Alt are down only if they are now. The
// toggles (Caps Lock) stay.
void keys_afresh(unsigned modifiers)
{
    for (BYTE &k : keys)
        k &= 0x01;
    alt_alone = false;
    if (modifiers & display::mod_shift)
        keys[VK_SHIFT] |= 0x80;
    if (modifiers & display::mod_control)
        keys[VK_CONTROL] |= 0x80;
    if (modifiers & display::mod_alt)
        keys[VK_MENU] |= 0x80;
}

// The display's focus moved to or from one of the program's windows: another
// program's window took it (the window manager's Alt+Tab, a click there), or
// gave it back. A grab of the keyboard (the manager's own keys) moves nothing.
void focus_event(const display::Event &e)
{
    keys_afresh(e.type == display::EventType::focus_in ? e.modifiers : 0);
    if (e.grabbed)
        return;
    Window *top = top_by_display(e.surface);
    if (!top)
        return;
    if (e.type == display::EventType::focus_out && top->handle == active_window())
        deactivate();
    else if (e.type == display::EventType::focus_in && top->handle != active_window() && top->enabled)
        activate(top, WA_ACTIVE);
}

void process_event(const display::Event &e)
{
    display::Display *d = the_display();
    message_time = e.time;
    switch (e.type) {
    case display::EventType::mouse_down:
    case display::EventType::mouse_up:
    case display::EventType::mouse_move:
        if (e.type == display::EventType::mouse_down)
            menu_leave_bar();
        if (!menu_open() || !menu_route_mouse(e))
            mouse_event(e);
        break;
    case display::EventType::key_down:
    case display::EventType::key_up:
        key_event(e);
        break;
    case display::EventType::focus_in:
    case display::EventType::focus_out:
        focus_event(e);
        break;
    case display::EventType::wheel:
        if (!menu_open())
            wheel_event(e);
        break;
    case display::EventType::close:
        if (Window *top = top_by_display(e.surface)) {
            MSG m{};
            m.hwnd = top->handle;
            m.message = WM_SYSCOMMAND;
            m.wParam = SC_CLOSE;
            m.time = e.time;
            if (top->task)
                top->task->input.push_back(m);
        }
        break;
    case display::EventType::expose:
        if (Window *top = top_by_display(e.surface))
            d->present(top->display_id, {e.x, e.y, e.x + e.width, e.y + e.height});
        break;
    case display::EventType::iconified:
    case display::EventType::restored:
        if (Window *top = top_by_display(e.surface))
            iconic_changed(top, e.type == display::EventType::iconified, e.time);
        break;
    case display::EventType::lost:
        end_session();
        break;
    case display::EventType::drop:
        if (Window *top = top_by_display(e.surface))
            files_dropped(top, e);
        break;
    case display::EventType::moved:
        if (Window *top = top_by_display(e.surface)) {
            int w = top->rect.right - top->rect.left, h = top->rect.bottom - top->rect.top;
            SetRect(&top->rect, e.x, e.y, e.x + w, e.y + h);
        }
        break;
    default:
        break;
    }
}

// Takes one event of the display, if one waits. false when there was none.
bool take_display_event()
{
    display::Display *d = the_display();
    display::Event e;
    if (!d || !d->poll(&e))
        return false;
    process_event(e);
    return true;
}

// The character of a key on a US keyboard, with or without Shift.
int key_char(UINT vk, bool shift, bool caps)
{
    if (vk >= 'A' && vk <= 'Z')
        return (shift != caps) ? (int)vk : (int)vk + 32;
    static const char digits[] = "0123456789", shifted[] = ")!@#$%^&*(";
    if (vk >= '0' && vk <= '9')
        return shift ? shifted[vk - '0'] : digits[vk - '0'];
    struct Oem {
        UINT vk;
        char plain, shift;
    };
    static const Oem oem[] = {{0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
                              {0xBE, '.', '>'}, {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
                              {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'}};
    for (const Oem &o : oem)
        if (o.vk == vk)
            return shift ? o.shift : o.plain;
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_BACK:
        return 8;
    case VK_TAB:
        return 9;
    case VK_RETURN:
        return 13;
    case VK_ESCAPE:
        return 27;
    case 0x6A:
        return '*';
    case 0x6B:
        return '+';
    case 0x6D:
        return '-';
    case 0x6E:
        return '.';
    case 0x6F:
        return '/';
    }
    if (vk >= 0x60 && vk <= 0x69)
        return '0' + (int)(vk - 0x60);
    return 0;
}

bool key_for_char(char c, UINT *vk, bool *shift)
{
    if (c == '\n')
        c = '\r';
    for (int pass = 0; pass < 2; pass++)
        for (UINT k = 1; k < 0xFF; k++) {
            if (k >= 0x60 && k <= 0x6F)
                continue; // the main keys rather than the keypad's
            if (key_char(k, pass == 1, false) == (unsigned char)c) {
                *vk = k;
                *shift = pass == 1;
                return true;
            }
        }
    return false;
}

BOOL TranslateMessage(const MSG *msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    if (keys[VK_CONTROL] & 0x80)
        return FALSE;
    int c = key_char(msg->wParam, keys[VK_SHIFT] & 0x80, keys[VK_CAPITAL] & 0x01);
    if (!c)
        return FALSE;
    PostMessage(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, (WPARAM)c, msg->lParam);
    return TRUE;
}

DWORD GetMessageTime(void)
{
    return message_time;
}

int16_t GetKeyState(int virtual_key)
{
    BYTE k = keys[virtual_key & 0xFF];
    return (int16_t)((k & 0x80 ? 0xFF80 : 0) | (k & 0x01));
}

void note_message_time(DWORD time)
{
    message_time = time;
}

void input_forget(HWND hwnd)
{
    if (last_click_window == hwnd)
        last_click_window = 0;
}

void input_reset()
{
    std::memset(keys, 0, sizeof keys);
    last_click_window = 0;
    last_was_double = false;
    alt_alone = false;
    message_time = 0;
}
