// The "listbox" class, single selection: strings kept sorted with LBS_SORT,
// selection by mouse (click, drag) and keys (Up, Down, PgUp, PgDn, Home,
// End, a letter for the next entry starting with it), a vertical scroll
// bar that scrolls the view, the wheel (three rows a notch), LBN_SELCHANGE
// and LBN_DBLCLK to the parent with LBS_NOTIFY, and the list messages,
// LB_DIR among them. With a horizontal extent wider than the list
// (LB_SETHORIZONTALEXTENT) Left and Right scroll the entries sideways, and
// with WS_HSCROLL a horizontal bar shows while the extent is wider.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <strings.h>

#include "platform/dos/dos_dir.h"
#include "platform/win/controls/controls.h"
#include "platform/win/controls/list_items.h"

namespace {

struct ListState {
    ListItems list;
    int selected = -1;
    int top = 0;
    int extent = 0; // LB_SETHORIZONTALEXTENT, in pixels
    int left = 0;   // pixels scrolled sideways
    int wheel = 0;  // wheel distance not yet turned into rows
    bool focused = false;
    bool dragging = false;
};

ListState *state(HWND hwnd)
{
    return static_cast<ListState *>(control_state(hwnd));
}

LONG style_of(HWND hwnd)
{
    return GetWindowLong(hwnd, GWL_STYLE);
}

int item_height()
{
    return HIWORD(GetTextExtent(0, "X", 1));
}

int visible_rows(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, rc.bottom / item_height());
}

void notify(HWND hwnd, int code)
{
    SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetWindowWord(hwnd, GWW_ID), MAKELONG(hwnd, (WORD)code));
}

void update_scroll(HWND hwnd)
{
    ListState *s = state(hwnd);
    int max_top = std::max(0, s->list.count() - visible_rows(hwnd));
    s->top = std::clamp(s->top, 0, max_top);
    RECT rc;
    GetClientRect(hwnd, &rc);
    int max_left = std::max(0, s->extent - rc.right);
    s->left = std::clamp(s->left, 0, max_left);
    if (style_of(hwnd) & WS_HSCROLL) {
        ShowScrollBar(hwnd, SB_HORZ, max_left > 0);
        SetScrollRange(hwnd, SB_HORZ, 0, max_left, TRUE);
        SetScrollPos(hwnd, SB_HORZ, s->left, TRUE);
    }
    if (style_of(hwnd) & WS_VSCROLL) {
        // As in Windows 3.1, the bar shows only while there is more than fits.
        ShowScrollBar(hwnd, SB_VERT, max_top > 0);
        SetScrollRange(hwnd, SB_VERT, 0, max_top, TRUE);
        SetScrollPos(hwnd, SB_VERT, s->top, TRUE);
    }
}

void redraw(HWND hwnd)
{
    update_scroll(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void scroll_into_view(HWND hwnd, int index)
{
    ListState *s = state(hwnd);
    int rows = visible_rows(hwnd);
    if (index < 0)
        return;
    if (index < s->top)
        s->top = index;
    else if (index >= s->top + rows)
        s->top = index - rows + 1;
}

// Selects an entry as the user did; notifies a change with LBS_NOTIFY.
void user_select(HWND hwnd, int index)
{
    ListState *s = state(hwnd);
    if (s->list.count() == 0)
        return;
    index = std::clamp(index, 0, s->list.count() - 1);
    scroll_into_view(hwnd, index);
    bool change = index != s->selected;
    s->selected = index;
    redraw(hwnd);
    if (change && (style_of(hwnd) & LBS_NOTIFY))
        notify(hwnd, LBN_SELCHANGE);
}

int index_at(HWND hwnd, LPARAM lParam)
{
    ListState *s = state(hwnd);
    int y = (int16_t)HIWORD(lParam);
    RECT rc;
    GetClientRect(hwnd, &rc);
    y = std::clamp(y, 0, std::max(0, (int)rc.bottom - 1));
    int i = s->top + y / item_height();
    return i < s->list.count() ? i : -1;
}

LRESULT listbox_on_create(HWND hwnd)
{
    auto *s = new ListState;
    s->list.sorted = style_of(hwnd) & LBS_SORT;
    set_control_state(hwnd, s);
    // As in Windows, a list box is made a whole number of rows high unless
    // LBS_NOINTEGRALHEIGHT asks otherwise, so no row shows cut in half;
    // with WS_HSCROLL the rows are whole above the bar when it shows.
    RECT rc, outer;
    GetClientRect(hwnd, &rc);
    int rows_height = rc.bottom - ((style_of(hwnd) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    int cut = rows_height % item_height();
    if (!(style_of(hwnd) & LBS_NOINTEGRALHEIGHT) && rows_height >= item_height() && cut > 0) {
        GetWindowRect(hwnd, &outer);
        SetWindowPos(hwnd, 0, 0, 0, outer.right - outer.left, outer.bottom - outer.top - cut,
                     SWP_NOMOVE | SWP_NOZORDER);
    }
    update_scroll(hwnd);
    return 0;
}

LRESULT listbox_on_destroy(HWND hwnd)
{
    delete state(hwnd);
    set_control_state(hwnd, nullptr);
    return 0;
}

LRESULT listbox_on_paint(HWND hwnd)
{
    ListState *s = state(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &rc, back);
    HBRUSH high = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    int ih = item_height();
    SetBkMode(hdc, TRANSPARENT);
    for (int i = s->top, y = 0; i < s->list.count() && y < rc.bottom; i++, y += ih) {
        RECT cell;
        SetRect(&cell, 0, y, rc.right, y + ih);
        bool sel = i == s->selected;
        if (sel)
            FillRect(hdc, &cell, high);
        SetTextColor(hdc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        std::string_view t = s->list.items[(size_t)i];
        TextOut(hdc, 2 - s->left, y, t.data(), (int)t.size());
    }
    // The focus frame marks the entry the keys move from: the selection, or
    // the first row while nothing is selected, so a list without a selection
    // still shows that it has the focus.
    int caret = s->selected >= 0 ? s->selected : 0;
    if (s->focused && caret >= s->top) {
        RECT cell;
        SetRect(&cell, 0, (caret - s->top) * ih, rc.right, (caret - s->top + 1) * ih);
        if (cell.top < rc.bottom)
            focus_frame(hdc, cell, GetSysColor(caret == s->selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
    DeleteObject(high);
    DeleteObject(back);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT listbox_on_lbuttondown(HWND hwnd, LPARAM lParam)
{
    SetFocus(hwnd);
    SetCapture(hwnd);
    state(hwnd)->dragging = true;
    int i = index_at(hwnd, lParam);
    if (i >= 0)
        user_select(hwnd, i);
    return 0;
}

LRESULT listbox_on_mousemove(HWND hwnd, LPARAM lParam)
{
    if (!state(hwnd)->dragging)
        return 0;
    int i = index_at(hwnd, lParam);
    if (i >= 0)
        user_select(hwnd, i);
    return 0;
}

LRESULT listbox_on_lbuttonup(HWND hwnd)
{
    if (state(hwnd)->dragging) {
        state(hwnd)->dragging = false;
        ReleaseCapture();
    }
    return 0;
}

LRESULT listbox_on_lbuttondblclk(HWND hwnd, LPARAM lParam)
{
    int i = index_at(hwnd, lParam);
    if (i < 0)
        return 0;
    user_select(hwnd, i);
    if (IsWindow(hwnd) && (style_of(hwnd) & LBS_NOTIFY))
        notify(hwnd, LBN_DBLCLK);
    return 0;
}

LRESULT listbox_on_keydown(HWND hwnd, WPARAM key)
{
    ListState *s = state(hwnd);
    int rows = visible_rows(hwnd), cur = s->selected;
    switch (key) {
    case VK_UP:
        user_select(hwnd, cur < 0 ? 0 : cur - 1);
        break;
    case VK_DOWN:
        user_select(hwnd, cur < 0 ? 0 : cur + 1);
        break;
    case VK_PRIOR:
        user_select(hwnd, cur < 0 ? 0 : cur - (rows - 1));
        break;
    case VK_NEXT:
        user_select(hwnd, cur < 0 ? 0 : cur + (rows - 1));
        break;
    case VK_HOME:
        user_select(hwnd, 0);
        break;
    case VK_END:
        user_select(hwnd, s->list.count() - 1);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        s->left += (key == VK_LEFT ? -1 : 1) * LOWORD(GetTextExtent(0, "X", 1));
        redraw(hwnd);
        break;
    }
    return 0;
}

// Three rows a notch; the distance of a fine wheel adds up to notches.
LRESULT listbox_on_wheel(HWND hwnd, WPARAM distance)
{
    ListState *s = state(hwnd);
    s->wheel += (int16_t)distance;
    int notches = s->wheel / WHEEL_DELTA;
    s->wheel -= notches * WHEEL_DELTA;
    if (notches == 0)
        return 0;
    s->top -= 3 * notches;
    redraw(hwnd);
    return 0;
}

LRESULT listbox_on_char(HWND hwnd, WPARAM ch)
{
    if (ch <= ' ' || (ch >= 0x80 && ch < 0xC0))
        return 0; // a continuation byte: the search is by the lead byte
    int i = state(hwnd)->list.find(state(hwnd)->selected, std::string(1, (char)ch));
    if (i >= 0)
        user_select(hwnd, i);
    return 0;
}

// Sideways by a character's width on the arrows, by the width less one
// character on the track, or to the thumb.
LRESULT listbox_on_hscroll(HWND hwnd, WPARAM code, LPARAM lParam)
{
    ListState *s = state(hwnd);
    int step = LOWORD(GetTextExtent(0, "X", 1));
    RECT rc;
    GetClientRect(hwnd, &rc);
    int page = std::max(step, (int)rc.right - step);
    switch (code) {
    case SB_LINEUP:
        s->left -= step;
        break;
    case SB_LINEDOWN:
        s->left += step;
        break;
    case SB_PAGEUP:
        s->left -= page;
        break;
    case SB_PAGEDOWN:
        s->left += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        s->left = (int16_t)LOWORD(lParam);
        break;
    default:
        return 0;
    }
    redraw(hwnd);
    return 0;
}

LRESULT listbox_on_vscroll(HWND hwnd, WPARAM code, LPARAM lParam)
{
    ListState *s = state(hwnd);
    int rows = visible_rows(hwnd);
    switch (code) {
    case SB_LINEUP:
        s->top--;
        break;
    case SB_LINEDOWN:
        s->top++;
        break;
    case SB_PAGEUP:
        s->top -= rows - 1;
        break;
    case SB_PAGEDOWN:
        s->top += rows - 1;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        s->top = (int16_t)LOWORD(lParam);
        break;
    case SB_TOP:
        s->top = 0;
        break;
    case SB_BOTTOM:
        s->top = s->list.count();
        break;
    default:
        return 0;
    }
    redraw(hwnd);
    return 0;
}

LRESULT listbox_on_focus(HWND hwnd, bool gained)
{
    state(hwnd)->focused = gained;
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, gained ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

LRESULT listbox_on_addstring(HWND hwnd, LPARAM lParam, int insert_at, bool insert)
{
    ListState *s = state(hwnd);
    const char *text = static_cast<const char *>(PtrFromLParam(lParam));
    if (!text)
        return LB_ERR;
    if (s->list.count() >= 0x7FFF)
        return LB_ERRSPACE;
    int i = insert ? s->list.insert(insert_at, text) : s->list.add(text);
    if (i < 0)
        return LB_ERR;
    if (s->selected >= i)
        s->selected++;
    redraw(hwnd);
    return i;
}

LRESULT listbox_on_deletestring(HWND hwnd, WPARAM index)
{
    ListState *s = state(hwnd);
    int i = (int16_t)index;
    if (!s->list.remove(i))
        return LB_ERR;
    if (s->selected == i)
        s->selected = -1;
    else if (s->selected > i)
        s->selected--;
    redraw(hwnd);
    return s->list.count();
}

LRESULT listbox_on_resetcontent(HWND hwnd)
{
    ListState *s = state(hwnd);
    s->list.items.clear();
    s->selected = -1;
    s->top = 0;
    s->left = 0;
    redraw(hwnd);
    return 0;
}

LRESULT listbox_on_setcursel(HWND hwnd, WPARAM index)
{
    ListState *s = state(hwnd);
    int i = (int16_t)index;
    if (i < 0 || i >= s->list.count()) {
        s->selected = -1;
        redraw(hwnd);
        return LB_ERR;
    }
    s->selected = i;
    scroll_into_view(hwnd, i);
    redraw(hwnd);
    return i;
}

LRESULT listbox_on_gettext(HWND hwnd, WPARAM index, LPARAM lParam)
{
    ListState *s = state(hwnd);
    int i = (int16_t)index;
    char *buffer = static_cast<char *>(PtrFromLParam(lParam));
    if (i < 0 || i >= s->list.count() || !buffer)
        return LB_ERR;
    std::string_view t = s->list.items[(size_t)i];
    std::memcpy(buffer, t.data(), t.size() + 1); // the block keeps each entry's zero
    return (LRESULT)t.size();
}

LRESULT listbox_on_gettextlen(HWND hwnd, WPARAM index)
{
    ListState *s = state(hwnd);
    int i = (int16_t)index;
    if (i < 0 || i >= s->list.count())
        return LB_ERR;
    return (LRESULT)s->list.items[(size_t)i].size();
}

LRESULT listbox_on_find(HWND hwnd, WPARAM start, LPARAM lParam, bool select)
{
    ListState *s = state(hwnd);
    const char *text = static_cast<const char *>(PtrFromLParam(lParam));
    if (!text)
        return LB_ERR;
    int i = s->list.find((int16_t)start, text);
    if (i < 0)
        return LB_ERR;
    if (select)
        listbox_on_setcursel(hwnd, (WPARAM)i);
    return i;
}

LRESULT listbox_dir(HWND hwnd, WPARAM attributes, LPARAM lParam)
{
    const char *pattern = static_cast<const char *>(PtrFromLParam(lParam));
    NameBlock entries;
    if (dos_dir_list(pattern ? pattern : "*.*", attributes, entries) < 0)
        return LB_ERR;
    ListState *s = state(hwnd);
    // In the list's own order each entry goes after the last, where a
    // directory's order would move every entry behind it, for each entry.
    if (s->list.sorted)
        entries.sort(strcasecmp);
    // One block for the entries that fit: a list that grows by doubling
    // holds two copies of itself while it moves.
    size_t fit = std::min(entries.size(), (size_t)std::max(0, 0x7FFF - s->list.count()));
    size_t bytes = 0;
    for (size_t k = 0; k < fit; k++)
        bytes += entries[k].size();
    s->list.items.reserve(fit, bytes);
    LRESULT last = LB_ERR;
    for (size_t k = 0; k < entries.size(); k++) {
        if (s->list.count() >= 0x7FFF)
            return LB_ERRSPACE;
        last = s->list.add(entries[k]);
        if (last < 0)
            return LB_ERRSPACE;
        if (s->selected >= last)
            s->selected++;
    }
    redraw(hwnd);
    return last;
}

} // namespace

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CREATE && message != WM_NCCREATE && !state(hwnd))
        return DefWindowProc(hwnd, message, wParam, lParam);
    ListState *s = state(hwnd);
    switch (message) {
    case WM_CREATE:
        return listbox_on_create(hwnd);
    case WM_DESTROY:
        return listbox_on_destroy(hwnd);
    case WM_PAINT:
        return listbox_on_paint(hwnd);
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        redraw(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        return listbox_on_lbuttondown(hwnd, lParam);
    case WM_MOUSEMOVE:
        return listbox_on_mousemove(hwnd, lParam);
    case WM_LBUTTONUP:
        return listbox_on_lbuttonup(hwnd);
    case WM_LBUTTONDBLCLK:
        return listbox_on_lbuttondblclk(hwnd, lParam);
    case WM_KEYDOWN:
        return listbox_on_keydown(hwnd, wParam);
    case WM_CHAR:
        return listbox_on_char(hwnd, wParam);
    case WM_VSCROLL:
        return listbox_on_vscroll(hwnd, wParam, lParam);
    case WM_HSCROLL:
        return listbox_on_hscroll(hwnd, wParam, lParam);
    case WM_MOUSEWHEEL:
        return listbox_on_wheel(hwnd, wParam);
    case WM_SETFOCUS:
        return listbox_on_focus(hwnd, true);
    case WM_KILLFOCUS:
        return listbox_on_focus(hwnd, false);
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING:
        return listbox_on_addstring(hwnd, lParam, -1, false);
    case LB_INSERTSTRING:
        return listbox_on_addstring(hwnd, lParam, (int16_t)wParam, true);
    case LB_DELETESTRING:
        return listbox_on_deletestring(hwnd, wParam);
    case LB_RESETCONTENT:
        return listbox_on_resetcontent(hwnd);
    case LB_SETCURSEL:
        return listbox_on_setcursel(hwnd, wParam);
    case LB_GETCURSEL:
        return s->selected;
    case LB_GETTEXT:
        return listbox_on_gettext(hwnd, wParam, lParam);
    case LB_GETTEXTLEN:
        return listbox_on_gettextlen(hwnd, wParam);
    case LB_GETCOUNT:
        return s->list.count();
    case LB_SELECTSTRING:
        return listbox_on_find(hwnd, wParam, lParam, true);
    case LB_FINDSTRING:
        return listbox_on_find(hwnd, wParam, lParam, false);
    case LB_DIR:
        return listbox_dir(hwnd, wParam, lParam);
    case LB_GETTOPINDEX:
        return s->top;
    case LB_SETHORIZONTALEXTENT:
        s->extent = wParam;
        redraw(hwnd);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return s->extent;
    case LB_SETTOPINDEX:
        s->top = (int16_t)wParam;
        redraw(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
