// Menus on the screen: the menu bar of a top-level window and its popups.
// A popup is a top-level window of its own; while it is open it takes the
// mouse and the keyboard (arrows, Enter, Escape, the underlined letters),
// and the item picked reaches the owner as a posted WM_COMMAND with the
// item's id and 0 in lParam. The menus and their items are menu_items.cpp's.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/win/user/menu_items.h"
#include "platform/win/user/user_internal.h"

namespace {

// The popup that is open: its window, its menu, the owner, the bar entry
// it belongs to (-1 for the system menu) and the highlighted item.
HWND popup_window = 0;
// Kept as a handle and not as a Menu pointer, so that a menu destroyed while its popup is open is
// noticed by menu_of.
HMENU popup_menu = 0;
HWND popup_owner = 0;
int popup_entry = -1;
int popup_highlight = -1;
// The tick count at which show_popup opened the popup; menu_route_mouse measures the second press
// on the system-menu box against it.
DWORD popup_opened = 0;

// The menu bar entry selected from the keyboard while no popup is open:
// Alt pressed alone, or Escape out of a popup, leaves the bar in this state.
HWND bar_owner = 0;
int bar_entry = -1;

// The system menu of every window with WS_SYSMENU: Close works, and
// Minimize where the window has a minimise box; the rest is shown grey as a
// program that cannot be moved or sized has it.
const MENUITEMDEF system_items[] = {
    {"&Restore", 0xF120, MF_GRAYED, nullptr},   {"&Move", 0xF010, MF_GRAYED, nullptr},
    {"&Size", 0xF000, MF_GRAYED, nullptr},      {"Mi&nimize", 0xF020, MF_GRAYED, nullptr},
    {"Ma&ximize", 0xF030, MF_GRAYED, nullptr},  {nullptr, 0, MF_SEPARATOR, nullptr},
    {"&Close\tAlt+F4", SC_CLOSE, 0, nullptr},    {nullptr, 0, MF_SEPARATOR, nullptr},
    {"S&witch To...\tCtrl+Esc", 0xF140, MF_GRAYED, nullptr}, {nullptr, 0, 0, nullptr}};
// One menu shared by the windows, built by menu_system on first use. Its Minimize item is set anew
// each time for the window that shows it.
HMENU system_menu = 0;

// The bar's and the popups' spacing, at the layer's scale.
int bar_pad()
{
    return gdi::scaled(8);
}

int item_height()
{
    // Popup rows are as high as the menu bar. show_popup, item_at, menu_popup_proc and menu_locate
    // each add up rows from this, with half of it for a separator, and must agree.
    return GetSystemMetrics(SM_CYMENU);
}

int item_pad()
{
    return gdi::scaled(16);
}

int text_width(const std::string &text)
{
    // Measured without the ampersands, which mark a letter and take no room. The low word of the
    // extent is the width.
    std::string p = menu_plain_text(text);
    return LOWORD(GetTextExtent(0, p.c_str(), (int)p.size()));
}

// The bar entry's left and right edge in window coordinates.
void entry_span(Window *w, int index, int *left, int *right)
{
    Menu *m = menu_of(w->menu);
    int l, t, r, b;
    client_insets(w, &l, &t, &r, &b);
    int x = l;
    // Entries stand side by side, each with a pad on both sides. With pads of 8, texts 30 and 40
    // wide take 46 and 56, so the second runs from l + 46 to l + 102. An index past the end gives
    // an empty span after the last entry.
    for (int i = 0; m && i < (int)m->items.size(); i++) {
        int width = text_width(m->items[i].text) + 2 * bar_pad();
        if (i == index) {
            *left = x;
            *right = x + width;
            return;
        }
        x += width;
    }
    *left = *right = x;
}

void leave_bar()
{
    // The owner is looked up before the state is cleared, and repainted after, because
    // menu_paint_bar reads that state and would otherwise draw the entry as still selected.
    Window *o = window_of(bar_owner);
    bar_owner = 0;
    bar_entry = -1;
    if (o)
        invalidate_frame(o);
}

void close_popup()
{
    // The state is cleared before DestroyWindow, so that code run by the messages it sends finds
    // no popup open and cannot close this one twice.
    HWND p = popup_window;
    popup_window = 0;
    popup_menu = 0;
    popup_entry = -1;
    popup_highlight = -1;
    if (p)
        DestroyWindow(p);
    // popup_owner is left set on purpose of this repaint, which removes the highlight from the
    // bar. It keeps its value afterwards, so popup_window and not popup_owner tells whether a
    // popup is open.
    if (Window *o = window_of(popup_owner))
        invalidate_frame(o);
    ReleaseCapture();
}

// Shows `menu` as the popup of `owner` at a screen position. The owner's
// procedure runs at WM_INITMENU and WM_INITMENUPOPUP and may destroy the
// owner or the menu; the popup then stays closed.
void show_popup(HWND owner, HMENU menu, int entry, int x, int y)
{
    Window *w = window_of(owner);
    if (!w || !menu_of(menu))
        return;
    popup_owner = owner;
    // WM_INITMENU carries the whole bar menu when a bar entry opens, and the system menu itself
    // when entry is -1.
    send(w, WM_INITMENU, entry >= 0 ? w->menu : menu, 0);
    if (!(w = window_of(owner)))
        return;
    // The low word is the entry's position and the high word tells a system menu: entry 2 sends
    // (2, 0) and entry -1 sends (0, 1).
    send(w, WM_INITMENUPOPUP, menu, MAKELONG(entry >= 0 ? entry : 0, entry < 0));
    // Both are looked up again, and the items are measured only now, since the owner may have
    // changed them while handling the message.
    w = window_of(owner);
    Menu *sub = menu_of(menu);
    if (!w || !sub)
        return;
    int width = 0, height = 0;
    for (const Item &it : sub->items) {
        // Three pads cover the left margin for the check mark, half a pad at the right, and the
        // gap between a label and its shortcut.
        width = std::max(width, text_width(it.text) + 3 * item_pad());
        // With rows of 18, three items and a separator make 3 * 18 + 9 = 63.
        height += (it.flags & MF_SEPARATOR) ? item_height() / 2 : item_height();
    }
    popup_entry = entry;
    popup_highlight = -1;
    popup_menu = menu;
    popup_opened = GetTickCount();
    // The two extra pixels each way are the border, one on each side.
    popup_window = CreateWindow("#32768", "", WS_POPUP | WS_BORDER, x, y, width + 2, height + 2, owner, 0,
                                w->instance, nullptr);
    Window *pw = window_of(popup_window);
    if (!pw)
        return;
    // The popup is shown by hand and not through ShowWindow. Setting frame makes its first
    // BeginPaint send WM_NCPAINT, which draws the border.
    pw->visible = true;
    pw->style |= WS_VISIBLE;
    pw->frame = true;
    the_display()->show(pw->display_id, true);
    invalidate(pw, nullptr, true);
    // Repaints the owner's bar with the entry highlighted. It comes after popup_window is set,
    // because menu_paint_bar goes by that.
    if ((w = window_of(owner)))
        invalidate_frame(w);
}

// A copy of the bar entry; false when the window or the entry is gone.
bool bar_item(HWND owner, int index, Item *item)
{
    Window *w = window_of(owner);
    Menu *bar = w ? menu_of(w->menu) : nullptr;
    if (!bar || index < 0 || index >= (int)bar->items.size())
        return false;
    *item = bar->items[index];
    return true;
}

void open_popup(HWND owner, int index)
{
    Item entry;
    if (!bar_item(owner, index, &entry))
        return;
    // Closing sends messages to the owner, which may change its menu or destroy itself, so the
    // entry is fetched a second time below before it is used.
    close_popup();
    leave_bar();
    if (!bar_item(owner, index, &entry))
        return;
    // A bar entry without a popup is a command of its own and is posted like an item picked from a
    // popup.
    if (!(entry.flags & MF_POPUP)) {
        PostMessage(owner, WM_COMMAND, entry.id, 0);
        return;
    }
    Window *w = window_of(owner);
    int left, right;
    entry_span(w, index, &left, &right);
    int l, t, r, b;
    client_insets(w, &l, &t, &r, &b);
    // The span is in window coordinates, so the window's corner is added. The inset t puts the
    // popup at the top of the client area, just under the bar.
    show_popup(owner, entry.popup, index, w->rect.left + left, w->rect.top + t);
}

Menu *open_menu()
{
    // Null when no popup is open and also when its menu was destroyed under it, so callers need
    // only this one test.
    return popup_window ? menu_of(popup_menu) : nullptr;
}

void choose(int index)
{
    Menu *m = open_menu();
    HWND owner = popup_owner;
    if (!m || index < 0 || index >= (int)m->items.size())
        return;
    // A copy, since the messages sent by close_popup may destroy the menu.
    const Item it = m->items[index];
    // Picking one of these leaves the popup open.
    if (it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP))
        return;
    // Must be read before close_popup, which sets popup_entry to -1 and would make every command
    // look like one of the system menu.
    bool system = popup_entry < 0;
    close_popup();
    PostMessage(owner, system ? WM_SYSCOMMAND : WM_COMMAND, it.id, 0);
}

int item_at(int y)
{
    Menu *m = open_menu();
    if (!m)
        return -1;
    // y counts from the top of the popup's surface with its one-pixel border, so rows start at 1.
    // With rows of 18 the first item takes 1 to 18 and the second 19 to 36. Separators and places
    // outside the rows give -1.
    int top = 1;
    for (int i = 0; i < (int)m->items.size(); i++) {
        int h = (m->items[i].flags & MF_SEPARATOR) ? item_height() / 2 : item_height();
        if (y >= top && y < top + h)
            return (m->items[i].flags & MF_SEPARATOR) ? -1 : i;
        top += h;
    }
    return -1;
}

void highlight(int index)
{
    // Mouse moves within one item arrive here again and again; only a change repaints. An index of
    // -1 removes the highlight.
    if (index == popup_highlight)
        return;
    popup_highlight = index;
    if (Window *pw = window_of(popup_window))
        invalidate(pw, nullptr, true);
}

void step(int dir)
{
    Menu *m = open_menu();
    if (!m || m->items.empty())
        return;
    // Adding n keeps the remainder from going negative: with five items, up from 0 gives (0 - 1 +
    // 5) % 5 = 4. From no highlight, down starts at 0. Separators are passed over, and at most n
    // tries end the loop in a menu of nothing else. Grey items can be highlighted, but choose
    // refuses them.
    int n = (int)m->items.size(), i = popup_highlight;
    for (int k = 0; k < n; k++) {
        i = (i + dir + n) % n;
        if (!(m->items[i].flags & MF_SEPARATOR)) {
            highlight(i);
            return;
        }
    }
}

// Opens a bar entry's popup from the keyboard: its first item highlighted.
void open_from_keyboard(HWND owner, int index)
{
    open_popup(owner, index);
    // popup_menu is 0 when the entry was a plain command or its popup stayed closed, and then
    // there is nothing to highlight.
    if (menu_of(popup_menu))
        step(1);
}

void select_bar(HWND owner, int index)
{
    close_popup();
    leave_bar();
    // Looked up only after the two calls above, which send messages to windows. The state is set
    // before the repaint so that the bar is drawn with the new entry selected.
    Window *w = window_of(owner);
    if (!w)
        return;
    bar_owner = owner;
    bar_entry = index;
    invalidate_frame(w);
}

} // namespace

HMENU GetMenu(HWND hwnd)
{
    Window *w = window_of(hwnd);
    // In Windows the menu of a child window is its control id, so a child reports no menu.
    return w && !(w->style & WS_CHILD) ? w->menu : 0;
}

BOOL SetMenu(HWND hwnd, HMENU menu)
{
    Window *w = window_of(hwnd);
    if (!w || (w->style & WS_CHILD))
        return FALSE;
    // The old menu is neither destroyed nor returned; it stays with the caller.
    w->menu = menu;
    w->frame = true;
    invalidate(w, nullptr, true);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A bar that appears or goes away changes the client area, so the window is told its new size,
    // read after the menu was replaced.
    send(w, WM_SIZE, SIZE_RESTORED, MAKELONG(rc.right, rc.bottom));
    return TRUE;
}

void DrawMenuBar(HWND hwnd)
{
    invalidate_frame(window_of(hwnd));
}

int menu_bar_height(const Window *w)
{
    if ((w->style & WS_CHILD) || !w->menu || !menu_of(w->menu))
        return 0;
    // One pixel more than the row of entries, for the black line that menu_paint_bar draws under
    // it. A handle whose menu was destroyed takes no room.
    return GetSystemMetrics(SM_CYMENU) + 1;
}

void menu_paint_bar(Window *w, HDC hdc, int left, int top, int width)
{
    Menu *m = menu_of(w->menu);
    RECT bar;
    SetRect(&bar, left, top, left + width, top + menu_bar_height(w) - 1);
    HBRUSH menu_brush = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(hdc, &bar, menu_brush);
    DeleteObject(menu_brush);
    RECT line;
    SetRect(&line, left, bar.bottom, left + width, bar.bottom + 1);
    FillRect(hdc, &line, GetStockObject(BLACK_BRUSH));
    if (!m)
        return;
    SetBkMode(hdc, TRANSPARENT);
    for (int i = 0; i < (int)m->items.size(); i++) {
        int l, r;
        entry_span(w, i, &l, &r);
        RECT cell;
        SetRect(&cell, l, bar.top, r, bar.bottom);
        // An open popup decides the highlight, and the keyboard selection counts only without one.
        // The owner is compared too, because this state is shared by the bars of all windows.
        bool open = popup_window ? popup_owner == w->handle && popup_entry == i
                                 : bar_owner == w->handle && bar_entry == i;
        if (open) {
            HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FillRect(hdc, &cell, hb);
            DeleteObject(hb);
        }
        SetTextColor(hdc, GetSysColor(open ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        DrawText(hdc, m->items[i].text.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
}

void menu_bar_click(Window *w, int x, int)
{
    Menu *m = menu_of(w->menu);
    if (!m)
        return;
    display::Rect r = surface_rect(w);
    // The click is in surface coordinates while entry_span answers in window coordinates.
    int wx = x - r.left;
    for (int i = 0; i < (int)m->items.size(); i++) {
        int l, rr;
        entry_span(w, i, &l, &rr);
        if (wx >= l && wx < rr) {
            // A second press on the entry whose popup is open closes it. The loop must end after
            // either call, as the owner's code may have changed the menu.
            if (popup_window && popup_owner == w->handle && popup_entry == i)
                close_popup();
            else
                open_popup(w->handle, i);
            return;
        }
    }
    // A press on the bar beside the entries closes an open popup.
    close_popup();
}

bool menu_key(Window *w, UINT vk, bool)
{
    Menu *m = w ? menu_of(w->menu) : nullptr;
    if (!m || m->items.empty())
        return false;
    // Key 0 stands for Alt pressed alone, which selects the first entry without opening it.
    if (vk == 0) {
        select_bar(w->handle, 0);
        return true;
    }
    // text_mnemonic answers in upper case, so the key is raised to match: "&File" gives 'F'. An
    // unmarked entry gives 0, which key 0 cannot reach here. When nothing matches, false tells the
    // caller that the key was not used.
    char c = (char)std::toupper((int)vk);
    for (int i = 0; i < (int)m->items.size(); i++)
        if (text_mnemonic(m->items[i].text) == c) {
            open_from_keyboard(w->handle, i);
            return true;
        }
    return false;
}

bool menu_bar_selected()
{
    // The owner is checked because it may have been destroyed with the selection still set.
    return !popup_window && bar_entry >= 0 && IsWindow(bar_owner);
}

void menu_leave_bar()
{
    leave_bar();
}

bool menu_route_bar_key(UINT vk)
{
    Window *w = window_of(bar_owner);
    Menu *m = w ? menu_of(w->menu) : nullptr;
    // With the window or its menu gone the selection is dropped, and the key is reported as not
    // taken.
    if (!m || m->items.empty()) {
        leave_bar();
        return false;
    }
    int n = (int)m->items.size();
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT:
        // Left adds n - 1 in place of -1 to stay out of negative remainders: with four entries,
        // left from 0 gives 3 and right from 3 gives 0.
        bar_entry = (bar_entry + (vk == VK_LEFT ? n - 1 : 1)) % n;
        invalidate_frame(w);
        return true;
    case VK_RETURN:
    case VK_DOWN:
    case VK_UP:
        // The arguments go by value, which matters because open_popup clears bar_owner and
        // bar_entry on its way.
        open_from_keyboard(bar_owner, bar_entry);
        return true;
    case VK_ESCAPE:
    case VK_MENU:
        leave_bar();
        return true;
    case VK_SHIFT:
    case VK_CONTROL:
        return true;
    }
    char c = (char)std::toupper((int)vk);
    for (int i = 0; i < n; i++)
        if (text_mnemonic(m->items[i].text) == c) {
            open_from_keyboard(bar_owner, i);
            return true;
        }
    // Other keys are swallowed while the bar is selected, so they do not reach the program.
    return true;
}

bool menu_open()
{
    return popup_window && IsWindow(popup_window);
}

bool menu_route_key(UINT vk)
{
    Window *owner = window_of(popup_owner);
    Menu *bar = owner ? menu_of(owner->menu) : nullptr;
    Menu *m = open_menu();
    if (!m)
        return false;
    // The system menu can be open on a window without a bar. Left and right have nowhere to go
    // then, and returning here keeps the null bar from being used below.
    if (!bar && (vk == VK_LEFT || vk == VK_RIGHT))
        return true;
    switch (vk) {
    case VK_ESCAPE:
        // Out of a bar entry's popup the bar stays selected, as in Windows.
        if (popup_entry >= 0 && owner)
            select_bar(owner->handle, popup_entry);
        else
            close_popup();
        return true;
    case VK_UP:
        step(-1);
        return true;
    case VK_DOWN:
        step(1);
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        int n = (int)bar->items.size();
        // The system menu has entry -1 and no neighbours, so the arrows do nothing there. From a
        // bar entry they wrap: with three entries, left from 0 opens (0 + 2) % 3 = 2.
        if (popup_entry >= 0)
            open_from_keyboard(owner->handle, (popup_entry + (vk == VK_LEFT ? n - 1 : 1)) % n);
        return true;
    }
    case VK_RETURN:
        // With nothing highlighted choose gets -1 and leaves the popup open.
        choose(popup_highlight);
        return true;
    case VK_MENU:
    case VK_SHIFT:
    case VK_CONTROL:
        return true;
    }
    char c = (char)std::toupper((int)vk);
    // The first item with the letter is chosen. The key is taken either way, also when the item is
    // grey or no item has the letter.
    for (int i = 0; i < (int)m->items.size(); i++)
        if (text_mnemonic(m->items[i].text) == c) {
            choose(i);
            return true;
        }
    return true;
}

bool menu_route_mouse(const display::Event &e)
{
    Window *pw = window_of(popup_window);
    Window *owner = window_of(popup_owner);
    if (!pw || !owner)
        return false;
    if (pw->display_id == e.surface) {
        // Inside the popup the release of the button picks and every other event moves the
        // highlight. Off the items the index is -1, which picks nothing and clears the highlight.
        int index = item_at(e.y);
        if (e.type == display::EventType::mouse_up)
            choose(index);
        else
            highlight(index);
        return true;
    }
    // Outside the popup only a press counts. The release that ends the click on the bar is
    // swallowed, so it does not close the popup just opened.
    if (e.type != display::EventType::mouse_down)
        return true;
    int hit = owner->display_id == e.surface ? hit_test(owner, e.x, e.y) : 0;
    if (hit == 5) {
        menu_bar_click(owner, e.x, e.y);
        return true;
    }
    // These are saved before close_popup, which resets popup_entry and may lead to the owner being
    // destroyed. A popup opened at 1000 still counts for a second press at 1500, but not at 1501.
    bool system = popup_entry < 0;
    DWORD opened = popup_opened;
    HWND o = owner->handle;
    close_popup();
    // A second press on the system-menu box soon after the first closes the
    // window, the double click of Windows.
    if (system && hit == 3 && e.time - opened <= 500)
        PostMessage(o, WM_SYSCOMMAND, SC_CLOSE, 0);
    return true;
}

LRESULT menu_popup_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProc(hwnd, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(hdc, &rc, back);
    DeleteObject(back);
    // A popup that is being closed is no longer popup_window, so it paints its background without
    // items.
    Menu *m = hwnd == popup_window ? open_menu() : nullptr;
    int top = 0;
    SetBkMode(hdc, TRANSPARENT);
    for (int i = 0; m && i < (int)m->items.size(); i++) {
        const Item &it = m->items[i];
        if (it.flags & MF_SEPARATOR) {
            RECT line;
            // With rows of 18 the line is drawn 4 pixels down and the separator takes 9.
            SetRect(&line, 0, top + item_height() / 4, rc.right, top + item_height() / 4 + 1);
            FillRect(hdc, &line, GetStockObject(BLACK_BRUSH));
            top += item_height() / 2;
            continue;
        }
        RECT cell;
        SetRect(&cell, 0, top, rc.right, top + item_height());
        if (i == popup_highlight) {
            HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
            FillRect(hdc, &cell, hb);
            DeleteObject(hb);
        }
        bool grey = it.flags & (MF_GRAYED | MF_DISABLED);
        // Grey wins over the highlight, so a highlighted item that cannot be chosen still looks
        // disabled.
        SetTextColor(hdc, GetSysColor(grey ? COLOR_GRAYTEXT : i == popup_highlight ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        RECT text = cell;
        text.left = item_pad();
        text.right = (int16_t)(rc.right - item_pad() / 2);
        // The tab parts the label from its shortcut. In "&Close\tAlt+F4" it is at 6, so the first
        // 6 characters go left and those from 7 on go right. Without a tab, std::min falls back to
        // the whole text.
        size_t tab = it.text.find('\t');
        if (it.flags & MF_CHECKED) {
            // The check mark stands in the item's left margin.
            RECT mark = cell;
            mark.right = (int16_t)item_pad();
            DrawText(hdc, "\xE2\x9C\x93", -1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        DrawText(hdc, it.text.c_str(), (int)std::min(tab, it.text.size()), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (tab != std::string::npos)
            DrawText(hdc, it.text.c_str() + tab + 1, -1, &text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
        top += item_height();
    }
    EndPaint(hwnd, &ps);
    return 0;
}

void menu_system(Window *w)
{
    if (!w || !(w->style & WS_SYSMENU))
        return;
    HWND owner = w->handle;
    close_popup();
    // Closing an earlier popup runs window procedures, so the window is found again from its
    // handle.
    if (!(w = window_of(owner)))
        return;
    if (!menu_of(system_menu))
        system_menu = menu_build(system_items);
    // Set both ways on each opening, as the last window to show the shared menu may have differed
    // in its minimise box.
    EnableMenuItem(system_menu, SC_MINIMIZE, MF_BYCOMMAND | ((w->style & WS_MINIMIZEBOX) ? MF_ENABLED : MF_GRAYED));
    int l, t, r, b;
    client_insets(w, &l, &t, &r, &b);
    // WS_CAPTION is made of more than one bit, so it is compared whole; a window with only a
    // border has some of them but no caption.
    int caption = (w->style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
    // The left inset serves as the thickness of the top frame, since t would take in the caption
    // and the bar too. This puts the popup right under the caption; -1 marks it as the system
    // menu.
    show_popup(owner, system_menu, -1, w->rect.left + l, w->rect.top + l + caption);
}

void menu_reset()
{
    // The menus are freed here, so the handles kept in this file must be cleared with them. The
    // popup's window is not destroyed, as system_reset has already forgotten the windows.
    forget_menus();
    system_menu = 0;
    popup_menu = 0;
    popup_window = popup_owner = 0;
    popup_entry = popup_highlight = -1;
    bar_owner = 0;
    bar_entry = -1;
}

// Where an item of a bar entry's popup lies, for the test driver: opens the
// popup when needed. false when there is no such entry or item.
bool menu_locate(HWND top, const char *entry, const char *item, int *bar_x, int *bar_y, int *item_y)
{
    Window *w = window_of(top);
    Menu *bar = w ? menu_of(w->menu) : nullptr;
    if (!bar)
        return false;
    for (int i = 0; i < (int)bar->items.size(); i++) {
        if (menu_plain_text(bar->items[i].text) != entry)
            continue;
        int l, r, il, it, ir, ib;
        entry_span(w, i, &l, &r);
        client_insets(w, &il, &it, &ir, &ib);
        *bar_x = (l + r) / 2;
        *bar_y = it - menu_bar_height(w) / 2;
        // The place in the bar is stored by now, so it is filled in even when the popup or the
        // item turns out to be missing.
        Menu *sub = menu_of(bar->items[i].popup);
        if (!sub)
            return false;
        // Rows are counted as in item_at, from 1. With rows of 18 the middle of the second item is
        // 19 + 9 = 28.
        int y = 1;
        for (const Item &x : sub->items) {
            int h = (x.flags & MF_SEPARATOR) ? item_height() / 2 : item_height();
            if (menu_plain_text(x.text) == item) {
                *item_y = y + h / 2;
                return true;
            }
            y += h;
        }
    }
    return false;
}

HWND menu_popup()
{
    return menu_open() ? popup_window : 0;
}
