// The default window procedure and the non-client area it owns: the
// Windows 3.1 frame (border, thick or dialog frame), the caption with its
// system-menu box and sizing boxes, the menu bar and the scroll bars,
// drawn here, hit-tested here, and turned into WM_CLOSE, menu commands,
// WM_VSCROLL and WM_HSCROLL; the caption drags its window and the minimise box hands it
// to the display as an icon.
#include <algorithm>
#include <cstring>

#include "platform/win/dialogs/dialogs.h"
#include "platform/win/user/user_internal.h"

namespace {

enum Hit {
    ht_nowhere = 0,
    ht_client = 1,
    ht_caption = 2,
    ht_sysmenu = 3,
    ht_menu = 5,
    ht_hscroll = 6,
    ht_vscroll = 7,
    ht_minbutton = 8,
    ht_maxbutton = 9,
    ht_border = 18,
};

// Kept as a handle, not a pointer, because the window may be destroyed during the drag;
// scroll_press sets it and the button's release clears it.
HWND dragging = 0; // the window whose thumb is being dragged
// The distance from the thumb's start to the point pressed, so that the thumb keeps its place
// under the pointer instead of jumping to it.
int drag_grab = 0;
bool drag_horz = false; // the thumb dragged is the horizontal bar's

// A window dragged by its caption (no window manager frames it): its handle
// and where in it the caption was grabbed.
HWND caption_drag = 0;
int caption_grab_x = 0, caption_grab_y = 0;

// Each brush is made at its first use and then shared by later calls, so callers must not delete
// it. The index must be below 32.
HBRUSH sys_brush(int index)
{
    static HBRUSH brushes[32];
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(GetSysColor(index));
    return brushes[index];
}

void fill(HDC hdc, int l, int t, int r, int b, int colour)
{
    RECT rc;
    SetRect(&rc, l, t, r, b);
    FillRect(hdc, &rc, sys_brush(colour));
}

// A raised grey box with a black edge, as the caption's boxes and the
// scroll bar's arrows and thumb.
void raised_box(HDC hdc, int l, int t, int r, int b)
{
    // The order matters: the black box goes down first, the face covers all but its one-pixel
    // edge, and the light and dark lines are laid on the face. The highlights stop short of the
    // right and bottom lines, which leaves those corners to the shadow.
    fill(hdc, l, t, r, b, COLOR_WINDOWFRAME);
    fill(hdc, l + 1, t + 1, r - 1, b - 1, COLOR_BTNFACE);
    fill(hdc, l + 1, t + 1, r - 2, t + 2, COLOR_BTNHIGHLIGHT);
    fill(hdc, l + 1, t + 1, l + 2, b - 2, COLOR_BTNHIGHLIGHT);
    fill(hdc, l + 1, b - 2, r - 1, b - 1, COLOR_BTNSHADOW);
    fill(hdc, r - 2, t + 1, r - 1, b - 1, COLOR_BTNSHADOW);
}

// A solid triangle of rows pointing up (dir -1) or down (dir 1), or of
// columns pointing left or right (sideways), centred, as large as the
// layer's scale makes the box around it.
void triangle(HDC hdc, int cx, int cy, int dir, bool sideways = false)
{
    // With 4 rows and dir 1, the first row lies at -2 and is 7 pixels wide, the last at 1 and is 1
    // pixel wide, so the tip points down; dir -1 mirrors the offsets and so the tip.
    int rows = gdi::scaled(4);
    for (int i = 0; i < rows; i++) {
        int at = dir * (i - rows / 2);
        int half = rows - 1 - i;
        if (sideways)
            fill(hdc, cx + at, cy - half, cx + at + 1, cy + half + 1, COLOR_BTNTEXT);
        else
            fill(hdc, cx - half, cy + at, cx + half + 1, cy + at + 1, COLOR_BTNTEXT);
    }
}

// The rectangles are in window coordinates, with 0,0 at the window's outer corner. A part the
// window lacks stays empty, which paint_frame skips and inside() can't match.
struct Parts {
    int frame = 0;
    RECT caption{}; // empty without a caption
    RECT sysmenu{}, minbox{}, maxbox{};
    RECT menu{};
    RECT vscroll{}, hscroll{};
    RECT corner{}; // between the two bars
};

// Painting and hit-testing both take their layout from here, so a change moves what is drawn and
// what can be clicked together.
Parts parts_of(Window *w)
{
    Parts p;
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    int l, t, r, b;
    // The left inset holds only the frame, so it serves as the frame's width on all sides; the
    // right and bottom insets also make room for the scroll bars.
    client_insets(w, &l, &t, &r, &b);
    p.frame = l;
    int f = l;
    int top = f;
    // WS_CAPTION is two style bits, WS_BORDER and WS_DLGFRAME, so both must be set: a window with
    // just a border has no caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int ch = GetSystemMetrics(SM_CYCAPTION);
        SetRect(&p.caption, f, f, W - f, f + ch);
        // One less than the caption's height, which leaves its bottom row free for the black line
        // paint_frame draws there.
        int box = ch - 1;
        if (w->style & WS_SYSMENU)
            SetRect(&p.sysmenu, f, f, f + box, f + box);
        // The boxes are placed from the right edge inwards, so the minimise box moves to the edge
        // when there is no maximise box.
        int x = W - f;
        if (w->style & WS_MAXIMIZEBOX) {
            SetRect(&p.maxbox, x - box, f, x, f + box);
            x -= box;
        }
        if (w->style & WS_MINIMIZEBOX)
            SetRect(&p.minbox, x - box, f, x, f + box);
        top += ch;
    }
    int mh = menu_bar_height(w);
    if (mh)
        SetRect(&p.menu, f, top, W - f, top + mh);
    if ((w->style & WS_VSCROLL) && w->vscroll.shown)
        SetRect(&p.vscroll, W - r, t, W - f, H - b);
    if ((w->style & WS_HSCROLL) && w->hscroll.shown)
        SetRect(&p.hscroll, l, H - b, W - r, H - f);
    if (!IsRectEmpty(&p.vscroll) && !IsRectEmpty(&p.hscroll))
        SetRect(&p.corner, W - r, H - b, W - f, H - f);
    return p;
}

// Right and bottom edges are outside, as in the rectangles that are filled, so neighbouring parts
// never both claim a pixel.
bool inside(const RECT &r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// One scroll bar seen along its length: vertical from top to bottom,
// horizontal from left to right.
struct Bar {
    bool horz;
    const ScrollState *state;
    int start, end; // along the bar, window coordinates
    int arrow;      // the arrows' and the thumb's length
};

// The result points into the window's own scroll state, so it must not be used after a message
// that could destroy the window.
Bar bar_of(Window *w, const RECT &r, bool horz)
{
    if (horz)
        return {true, &w->hscroll, r.left, r.right, GetSystemMetrics(SM_CXHSCROLL)};
    return {false, &w->vscroll, r.top, r.bottom, GetSystemMetrics(SM_CYVSCROLL)};
}

// How far the thumb's start can travel: the bar less two arrows and the thumb itself. A bar of 200
// with arrows of 16 leaves 152.
int track_of(const Bar &b)
{
    return b.end - b.start - 3 * b.arrow;
}

// Where the thumb starts along the bar, or -1 when the range is empty.
int thumb_start(const Bar &b)
{
    const ScrollState &s = *b.state;
    int track = track_of(b);
    // Also keeps the division below from dividing by zero, and covers a bar too short to hold a
    // thumb.
    if (s.max <= s.min || track <= 0)
        return -1;
    int pos = std::clamp(s.pos, s.min, s.max);
    // On a bar from 0 to 200 with arrows of 16, position 50 of a range 0 to 100 gives 0 + 16 + 152
    // * 50 / 100 = 92.
    return b.start + b.arrow + (int)((long)track * (pos - s.min) / (s.max - s.min));
}

void paint_scroll(Window *w, HDC hdc, const RECT &r, bool horz)
{
    Bar b = bar_of(w, r, horz);
    // The trough is filled one pixel in from this, which leaves a black line on the side towards
    // the client area.
    fill(hdc, r.left, r.top, r.right, r.bottom, COLOR_WINDOWFRAME);
    int tt = thumb_start(b);
    if (horz) {
        int cy = (r.top + r.bottom) / 2;
        fill(hdc, r.left, r.top + 1, r.right, r.bottom, COLOR_SCROLLBAR);
        raised_box(hdc, r.left, r.top, r.left + b.arrow, r.bottom);
        triangle(hdc, r.left + b.arrow / 2, cy, -1, true);
        raised_box(hdc, r.right - b.arrow, r.top, r.right, r.bottom);
        triangle(hdc, r.right - b.arrow / 2, cy, 1, true);
        if (tt >= 0)
            raised_box(hdc, tt, r.top, tt + b.arrow, r.bottom);
        return;
    }
    int cx = (r.left + r.right) / 2;
    fill(hdc, r.left + 1, r.top, r.right, r.bottom, COLOR_SCROLLBAR);
    raised_box(hdc, r.left, r.top, r.right, r.top + b.arrow);
    triangle(hdc, cx, r.top + b.arrow / 2, -1);
    raised_box(hdc, r.left, r.bottom - b.arrow, r.right, r.bottom);
    triangle(hdc, cx, r.bottom - b.arrow / 2, 1);
    if (tt >= 0)
        raised_box(hdc, r.left, tt, r.right, tt + b.arrow);
}

UINT scroll_message(bool horz)
{
    return horz ? WM_HSCROLL : WM_VSCROLL;
}

// The thumb dragged to `at` along the bar: the position it stands for.
void scroll_to(Window *w, const RECT &r, bool horz, int at, UINT code)
{
    Bar b = bar_of(w, r, horz);
    int track = track_of(b);
    const ScrollState &s = *b.state;
    if (track <= 0 || s.max <= s.min)
        return;
    // The reverse of thumb_start: with the thumb's start brought to 92 on that bar, 92 - 16 = 76
    // of 152 gives position 50. Clamping makes a pointer dragged past either end stand for the
    // range's first or last position.
    int start = at - drag_grab - (b.start + b.arrow);
    int pos = s.min + (int)((long)(s.max - s.min) * std::clamp(start, 0, track) / track);
    // Only the message goes out, with the position in the low word of lParam. The stored position,
    // and so the thumb, stays put until SetScrollPos is called.
    send(w, scroll_message(horz), code, MAKELONG(pos, 0));
}

} // namespace

void paint_frame(Window *w)
{
    if (!really_visible(w))
        return;
    HDC hdc = window_dc(w);
    if (!hdc)
        return;
    Parts p = parts_of(w);
    int W = w->rect.right - w->rect.left, H = w->rect.bottom - w->rect.top;
    // Activity is a matter of the top-level window, so a child's frame and caption take their
    // colours from the window it lies in.
    Window *top = top_of(w);
    bool is_active = top && top->handle == active_window();
    int f = p.frame;
    if (f > 0) {
        fill(hdc, 0, 0, W, f, COLOR_WINDOWFRAME);
        fill(hdc, 0, H - f, W, H, COLOR_WINDOWFRAME);
        fill(hdc, 0, 0, f, H, COLOR_WINDOWFRAME);
        fill(hdc, W - f, 0, W, H, COLOR_WINDOWFRAME);
        // The band is drawn inside the black frame, which keeps a black line on its outer and
        // inner edge: a frame of 4 has black at 0 and 3 and colour at 1 and 2.
        if (f > 2) {
            int band = (w->style & WS_THICKFRAME) ? (is_active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                  : (is_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVEBORDER);
            fill(hdc, 1, 1, W - 1, f - 1, band);
            fill(hdc, 1, H - f + 1, W - 1, H - 1, band);
            fill(hdc, 1, 1, f - 1, H - 1, band);
            fill(hdc, W - f + 1, 1, W - 1, H - 1, band);
        }
    }
    if (!IsRectEmpty(&p.caption)) {
        const RECT &c = p.caption;
        fill(hdc, c.left, c.top, c.right, c.bottom - 1, is_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        fill(hdc, c.left, c.bottom - 1, c.right, c.bottom, COLOR_WINDOWFRAME);
        RECT text = c;
        text.left = p.sysmenu.right;
        // A left edge of 0 means the box is absent, so the text ends at the minimise box, else at
        // the maximise box, else at the caption's end.
        text.right = (int16_t)(p.minbox.left ? p.minbox.left : p.maxbox.left ? p.maxbox.left : c.right);
        text.bottom = (int16_t)(c.bottom - 1);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(is_active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(hdc, w->text.c_str(), (int)w->text.size(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (!IsRectEmpty(&p.sysmenu)) {
            const RECT &s = p.sysmenu;
            // One column wider than the grey box drawn over it, which leaves a black line between
            // the box and the caption.
            fill(hdc, s.left, s.top, s.right + 1, s.bottom, COLOR_WINDOWFRAME);
            fill(hdc, s.left, s.top, s.right, s.bottom, COLOR_BTNFACE);
            int cy = (s.top + s.bottom) / 2;
            fill(hdc, s.left + 3, cy - 2, s.right - 2, cy + 2, COLOR_WINDOWFRAME);
            fill(hdc, s.left + 4, cy - 1, s.right - 4, cy + 1, COLOR_BTNHIGHLIGHT);
        }
        if (!IsRectEmpty(&p.minbox)) {
            raised_box(hdc, p.minbox.left, p.minbox.top, p.minbox.right, p.minbox.bottom);
            triangle(hdc, (p.minbox.left + p.minbox.right) / 2, (p.minbox.top + p.minbox.bottom) / 2, 1);
        }
        if (!IsRectEmpty(&p.maxbox)) {
            raised_box(hdc, p.maxbox.left, p.maxbox.top, p.maxbox.right, p.maxbox.bottom);
            triangle(hdc, (p.maxbox.left + p.maxbox.right) / 2, (p.maxbox.top + p.maxbox.bottom) / 2, -1);
        }
    }
    if (!IsRectEmpty(&p.menu))
        menu_paint_bar(w, hdc, p.menu.left, p.menu.top, p.menu.right - p.menu.left);
    if (!IsRectEmpty(&p.vscroll))
        paint_scroll(w, hdc, p.vscroll, false);
    if (!IsRectEmpty(&p.hscroll))
        paint_scroll(w, hdc, p.hscroll, true);
    if (!IsRectEmpty(&p.corner))
        fill(hdc, p.corner.left, p.corner.top, p.corner.right, p.corner.bottom, COLOR_BTNFACE);
    ReleaseDC(w->handle, hdc);
}

// The point is in coordinates of the top-level surface. The caption's boxes lie inside the caption
// and must be tested before it, or they could never be hit.
int hit_test(Window *w, int x, int y)
{
    display::Rect r = surface_rect(w);
    int wx = x - r.left, wy = y - r.top;
    Parts p = parts_of(w);
    if (inside(p.sysmenu, wx, wy))
        return ht_sysmenu;
    if (inside(p.minbox, wx, wy))
        return ht_minbutton;
    if (inside(p.maxbox, wx, wy))
        return ht_maxbutton;
    if (inside(p.caption, wx, wy))
        return ht_caption;
    if (inside(p.menu, wx, wy))
        return ht_menu;
    if (inside(p.vscroll, wx, wy))
        return ht_vscroll;
    if (inside(p.hscroll, wx, wy))
        return ht_hscroll;
    // This rectangle is already in surface coordinates, so it is compared with x and y, not with
    // wx and wy.
    display::Rect c = surface_client(w);
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom)
        return ht_client;
    // Whatever matched nothing above ends here, even a point outside the window, so the caller
    // must have chosen the window by its area first.
    return ht_border;
}

Window *scroll_dragging()
{
    return window_of(dragging);
}

namespace {

// Handles a whole scroll bar gesture: a press on an arrow or the trough scrolls at once, while a
// press on the thumb starts a drag that later moves and the release carry on.
void scroll_press(Window *w, UINT message, int x, int y, bool horz)
{
    HWND h = w->handle;
    display::Rect r = surface_rect(w);
    int at = horz ? x - r.left : y - r.top;
    Parts p = parts_of(w);
    const RECT &rect = horz ? p.hscroll : p.vscroll;
    UINT scroll = scroll_message(horz);
    if (message == WM_MOUSEMOVE) {
        if (dragging == h)
            scroll_to(w, rect, horz, at, SB_THUMBTRACK);
        return;
    }
    if (message == WM_LBUTTONUP) {
        if (dragging == h) {
            // Cleared before the message goes out, so code that runs in answer to it already finds
            // the drag over.
            dragging = 0;
            scroll_to(w, rect, horz, at, SB_THUMBPOSITION);
            // The program may destroy the window while it handles the message, so it is looked up
            // again by handle before the next one.
            if ((w = window_of(h)))
                send(w, scroll, SB_ENDSCROLL, 0);
        }
        dragging = 0;
        return;
    }
    Bar b = bar_of(w, rect, horz);
    int tt = thumb_start(b);
    UINT code;
    // The tests run from the ends inwards. With the thumb at 92 on a bar from 0 to 200 with arrows
    // of 16, 0 to 15 is a line up, 16 to 91 a page up, 92 to 107 the thumb, 108 to 183 a page down
    // and the rest a line down. Without a thumb only the arrows work.
    if (at < b.start + b.arrow)
        code = SB_LINEUP;
    else if (at >= b.end - b.arrow)
        code = SB_LINEDOWN;
    else if (tt < 0)
        return;
    else if (at < tt)
        code = SB_PAGEUP;
    else if (at >= tt + b.arrow)
        code = SB_PAGEDOWN;
    else {
        // Grabbing the thumb sends nothing yet; the first message follows when the mouse moves or
        // the button is released.
        dragging = h;
        drag_horz = horz;
        drag_grab = at - tt;
        return;
    }
    send(w, scroll, code, 0);
    if ((w = window_of(h)))
        send(w, scroll, SB_ENDSCROLL, 0);
}

} // namespace

// Goes by the bar remembered at the press, not by where the pointer is now, so a drag goes on when
// the pointer leaves the bar.
void scroll_mouse(Window *w, UINT message, int x, int y)
{
    scroll_press(w, message, x, y, drag_horz);
}

// Answers true for every event while a caption drag is under way, the release that ends it
// included, and false once the dragged window is gone.
bool caption_dragging(const display::Event &e)
{
    Window *w = caption_drag ? window_of(caption_drag) : nullptr;
    if (!w) {
        caption_drag = 0;
        return false;
    }
    if (e.type == display::EventType::mouse_up)
        caption_drag = 0;
    else if (e.type == display::EventType::mouse_move && e.surface == w->display_id)
        SetWindowPos(w->handle, 0, w->rect.left + e.x - caption_grab_x, w->rect.top + e.y - caption_grab_y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    return true;
}

LRESULT nonclient_button(Window *w, UINT message, int hit, int x, int y)
{
    Window *top = top_of(w);
    switch (hit) {
    case ht_caption:
        // The grab point is kept in surface coordinates, the same ones caption_dragging gets with
        // its events. A child window isn't dragged this way.
        if (message == WM_NCLBUTTONDOWN && !(w->style & WS_CHILD)) {
            caption_drag = w->handle;
            caption_grab_x = x;
            caption_grab_y = y;
        }
        return 0;
    case ht_minbutton:
        // Acts on the release, not the press, and posts the command, so the window isn't changed
        // while this click is still being handled.
        if (message == WM_NCLBUTTONUP)
            PostMessage(top->handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return 0;
    case ht_sysmenu:
        if (message == WM_NCLBUTTONDBLCLK)
            PostMessage(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        else if (message == WM_NCLBUTTONDOWN)
            menu_system(top);
        return 0;
    case ht_menu:
        if (message == WM_NCLBUTTONDOWN)
            menu_bar_click(w, x, y);
        return 0;
    case ht_vscroll:
    case ht_hscroll:
        // A double click counts as another press, so clicking an arrow quickly scrolls at every
        // click. The release is left out because scroll_mouse handles the end of a drag.
        if (message != WM_NCLBUTTONUP)
            scroll_press(w, WM_LBUTTONDOWN, x, y, hit == ht_hscroll);
        return 0;
    }
    return 0;
}

namespace {

void surface_point(Window *w, LPARAM lParam, int *x, int *y)
{
    // The casts to int16_t keep the sign of screen coordinates left of or above the origin: a low
    // word of 0xFFF6 is -10, not 65526.
    Window *top = top_of(w);
    *x = (int16_t)LOWORD(lParam) - top->rect.left;
    *y = (int16_t)HIWORD(lParam) - top->rect.top;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window *w = window_of(hwnd);
    if (!w)
        return 0;
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_NCPAINT:
        paint_frame(w);
        return 0;
    case WM_NCACTIVATE:
        paint_frame(w);
        return TRUE;
    case WM_ERASEBKGND: {
        HBRUSH b = w->cls->background;
        // Without a class brush nothing is erased, and the 0 tells the sender so.
        if (!b)
            return 0;
        // A class may give a system colour's index plus one instead of a brush, the one being
        // added so that colour 0 differs from no brush; COLOR_WINDOW + 1 becomes index
        // COLOR_WINDOW here.
        if (b <= COLOR_BTNHIGHLIGHT + 1)
            b = sys_brush(b - 1);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect((HDC)wParam, &rc, b);
        return 1;
    }
    case WM_PAINT: {
        // Nothing is drawn, but the pair is needed: it marks the window as painted, without which
        // WM_PAINT would keep coming.
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        const char *text = (const char *)PtrFromLParam(lParam);
        w->text = text ? text : "";
        if (!(w->style & WS_CHILD))
            the_display()->set_title(w->display_id, w->text.c_str());
        if ((w->style & WS_CAPTION) == WS_CAPTION)
            invalidate_frame(w);
        return TRUE;
    }
    case WM_GETTEXT: {
        char *buffer = (char *)PtrFromLParam(lParam);
        // A size of 0 must stop here, as there is no room even for the ending null.
        if (!buffer || wParam == 0)
            return 0;
        // wParam counts the ending null: a text of 5 bytes and a size of 4 copies 3 bytes and
        // answers 3.
        size_t n = std::min(w->text.size(), (size_t)wParam - 1);
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return (LRESULT)n;
    }
    case WM_GETTEXTLENGTH:
        return (LRESULT)w->text.size();
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // Windows keeps the low four bits of a system command for its own use, so they are masked
        // off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(hwnd, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE && (w->style & WS_MINIMIZEBOX))
            the_display()->iconify(w->display_id);
        else if ((wParam & 0xFFF0) == SC_KEYMENU)
            menu_key(top_of(w), (UINT)LOWORD(lParam), true);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCLBUTTONUP: {
        int x, y;
        surface_point(w, lParam, &x, &y);
        return nonclient_button(w, message, (int)wParam, x, y);
    }
    case WM_SYSKEYUP:
        // The menu bar is entered by Alt pressed and released with no other key between, or by F10
        // while Alt is up; GetKeyState is negative while a key is down.
        if ((wParam == VK_MENU && alt_was_alone()) || (wParam == VK_F10 && GetKeyState(VK_MENU) >= 0))
            SendMessage(top_of(w)->handle, WM_SYSCOMMAND, SC_KEYMENU, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held, so F4 closes the top-level window only
        // together with Alt.
        if (wParam == VK_F4 && (lParam & (1L << 29))) {
            PostMessage(top_of(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        }
        if (wParam == VK_SPACE)
            menu_system(top_of(w));
        else if (wParam != VK_MENU && wParam != VK_F10)
            menu_key(top_of(w), wParam, true);
        return 0;
    case WM_ACTIVATE:
        // Focus moves here only if it isn't already on this window or inside it, and not while
        // another focus change is under way, which would otherwise be overridden.
        if (LOWORD(wParam) != WA_INACTIVE && !focus_being_set()) {
            HWND f = GetFocus();
            if (!f || (f != hwnd && !IsChild(hwnd, f)))
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return 1;
    }
    return 0;
}

namespace {

// The state of one of a window's bars; null for another bar or window.
ScrollState *scroll_state(HWND hwnd, int bar)
{
    Window *w = window_of(hwnd);
    if (!w)
        return nullptr;
    return bar == SB_VERT ? &w->vscroll : bar == SB_HORZ ? &w->hscroll : nullptr;
}

// Showing or hiding a bar changes the client area's size, so the frame and the contents both need
// painting; an unchanged bar costs nothing.
void show_bar(Window *w, ScrollState &s, bool show)
{
    if (s.shown == show)
        return;
    s.shown = show;
    w->frame = true;
    invalidate(w, nullptr, true);
}

} // namespace

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    ScrollState *s = scroll_state(hwnd, bar);
    if (!s)
        return 0;
    int old = s->pos;
    // std::clamp needs its upper bound no lower than its lower one; with a reversed range the
    // position stays at the minimum.
    s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
    if (redraw && old != s->pos)
        invalidate_frame(window_of(hwnd));
    // The old position is the answer, and no scroll message is sent, so a program can call this
    // while it handles WM_VSCROLL without setting off another.
    return old;
}

int GetScrollPos(HWND hwnd, int bar)
{
    ScrollState *s = scroll_state(hwnd, bar);
    // 0 can mean position 0 as well as an unknown window or bar.
    return s ? s->pos : 0;
}

void SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw)
{
    ScrollState *s = scroll_state(hwnd, bar);
    if (!s)
        return;
    bool changed = s->min != min_pos || s->max != max_pos;
    s->min = min_pos;
    s->max = max_pos;
    // The position is pulled into the new range: 50 becomes 30 when the range shrinks to 0 to 30.
    // An empty range leaves the bar in place but without a thumb.
    s->pos = std::clamp(s->pos, min_pos, std::max(min_pos, max_pos));
    if (redraw && changed)
        invalidate_frame(window_of(hwnd));
}

void GetScrollRange(HWND hwnd, int bar, int *min_pos, int *max_pos)
{
    ScrollState *s = scroll_state(hwnd, bar);
    // Either pointer may be null when the caller wants just one end; an unknown window or bar
    // gives 0 for both.
    if (min_pos)
        *min_pos = s ? s->min : 0;
    if (max_pos)
        *max_pos = s ? s->max : 0;
}

void ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window *w = window_of(hwnd);
    // After this check only SB_HORZ, SB_VERT and SB_BOTH remain, so each test below for "not the
    // other bar" also covers both.
    if (!w || bar < SB_HORZ || bar > SB_BOTH || bar == SB_CTL)
        return;
    // Remembered so that one WM_SIZE follows when both bars change, and none when neither does.
    bool was_v = w->vscroll.shown, was_h = w->hscroll.shown;
    if (bar != SB_HORZ)
        show_bar(w, w->vscroll, show != 0);
    if (bar != SB_VERT)
        show_bar(w, w->hscroll, show != 0);
    if (was_v == w->vscroll.shown && was_h == w->hscroll.shown)
        return;
    // Read after the bars have changed, so WM_SIZE carries the client size that is left beside
    // them.
    RECT rc;
    GetClientRect(hwnd, &rc);
    send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
}
