// The dialog manager: dialogs made from the programs' templates (dialog
// units of the system font turned into pixels), the dialog class whose
// procedure wraps the dialog's own (DefDlgProc), the modal loop with the
// owner disabled, and the dialog keyboard: Tab and Shift+Tab among the
// WS_TABSTOP controls, Enter for the default button, Escape for IDCANCEL.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <vector>

#include "platform/win/controls/controls.h"

#include "platform/win/dialogs/dialog_internal.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

struct DialogState {
    FARPROC proc = 0;
    bool ended = false;
    int result = 0;
    int default_id = IDOK;
    HWND last_focus = 0;
};

std::map<HWND, ModalInfo> modals;

DialogState *state(HWND hwnd)
{
    return static_cast<DialogState *>(control_state(hwnd));
}

bool tab_stop(HWND h)
{
    LONG style = GetWindowLong(h, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && IsWindowEnabled(h);
}

HWND first_tab_stop(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (tab_stop(c))
            return c;
    return 0;
}

// The heavy border of the default button goes to the push button that has
// the focus, and back to the dialog's default one when the focus leaves the
// push buttons, as in Windows.
void show_default(HWND dialog, HWND focused)
{
    LRESULT code = focused ? SendMessage(focused, WM_GETDLGCODE, 0, 0) : 0;
    bool on_button = code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
    DialogState *s = state(dialog);
    HWND heavy = on_button ? focused : GetDlgItem(dialog, s ? s->default_id : IDOK);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        LRESULT cc = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if ((cc & DLGC_DEFPUSHBUTTON) && c != heavy)
            SendMessage(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        else if ((cc & DLGC_UNDEFPUSHBUTTON) && c == heavy)
            SendMessage(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    }
}

void focus_control(HWND dialog, HWND control)
{
    if (!control)
        return;
    SetFocus(control);
    show_default(dialog, control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, MAKELONG(0, -1));
    if (DialogState *s = state(dialog))
        s->last_focus = control;
}

// Presses a button of the dialog as Enter or Escape does.
void press(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control))
        return;
    SendMessage(dialog, WM_COMMAND, (WPARAM)id, MAKELONG(control, BN_CLICKED));
}

// The enabled push button whose text underlines the letter c ("&Yes" for Y
// or y), pressed; 1 when there was one.
int press_mnemonic(HWND dialog, char c)
{
    char wanted = (char)std::toupper((unsigned char)c);
    if (!wanted)
        return 0;
    for (HWND b = GetWindow(dialog, GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
        if (!IsWindowVisible(b) || !IsWindowEnabled(b) ||
            !(SendMessage(b, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
            continue;
        char text[64];
        GetWindowText(b, text, sizeof text);
        if (text_mnemonic(text) == wanted) {
            press(dialog, GetDlgCtrlID(b));
            return 1;
        }
    }
    return 0;
}

} // namespace

HWND dialog_window(LPCSTR caption, DWORD style, int x, int y, int client_width, int client_height, HWND owner,
                   HINSTANCE instance, FARPROC proc)
{
    // The window takes the state at WM_NCCREATE and frees it at
    // WM_NCDESTROY; a creation that fails before it leaves it here.
    auto s = std::make_unique<DialogState>();
    s->proc = proc;
    DWORD window_style = (style & ~WS_VISIBLE) | ((style & WS_CHILD) ? 0 : WS_POPUP);
    HWND dialog = CreateWindow(DIALOG_CLASS, caption ? caption : "", window_style, x, y, client_width, client_height,
                               owner, 0, instance, &s);
    if (!dialog)
        return 0;
    RECT outer, inner;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &inner);
    int extra_w = (outer.right - outer.left) - inner.right, extra_h = (outer.bottom - outer.top) - inner.bottom;
    int width = client_width + extra_w, height = client_height + extra_h;
    // A dialog of a window stands centred on it, inside the screen, so that
    // the window manager shows it where the user looks.
    if (owner && IsWindow(owner) && !(style & WS_CHILD)) {
        RECT over;
        GetWindowRect(owner, &over);
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        x = std::clamp((over.left + over.right - width) / 2, 0, std::max(0, sw - width));
        y = std::clamp((over.top + over.bottom - height) / 2, 0, std::max(0, sh - height));
        SetWindowPos(dialog, 0, x, y, width, height, SWP_NOZORDER);
    } else {
        SetWindowPos(dialog, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    }
    return dialog;
}

int dialog_run(HWND dialog, HWND owner, LPARAM init, int on_quit)
{
    // The dialog's procedure may destroy the dialog (and its state) at any
    // message: the state is looked up again after each.
    auto running = [dialog] {
        DialogState *s = state(dialog);
        return s && !s->ended;
    };
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if ((GetWindowLong(c, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON &&
            (SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            if (DialogState *s = state(dialog))
                s->default_id = GetDlgCtrlID(c);
            break;
        }
    HWND first = first_tab_stop(dialog);
    if (owner)
        EnableWindow(owner, FALSE);
    LRESULT wants_focus = 0;
    if (DialogState *s = state(dialog))
        wants_focus = CallWindowProc(s->proc, dialog, WM_INITDIALOG, first, init);
    if (running()) {
        ShowWindow(dialog, SW_SHOW);
        if (wants_focus)
            focus_control(dialog, first_tab_stop(dialog));
        UpdateWindow(dialog);
    }
    int result = on_quit;
    while (running()) {
        MSG msg;
        if (!GetMessage(&msg, 0, 0, 0)) {
            PostQuitMessage(msg.wParam);
            if (DialogState *s = state(dialog))
                s->result = on_quit;
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    if (DialogState *s = state(dialog))
        result = s->result;
    if (owner)
        EnableWindow(owner, TRUE);
    modals.erase(dialog);
    if (IsWindow(dialog))
        DestroyWindow(dialog);
    return result;
}

void modal_register(HWND dialog, const ModalInfo &info)
{
    modals[dialog] = info;
}

const ModalInfo *modal_info(HWND hwnd)
{
    auto it = modals.find(hwnd);
    return it == modals.end() ? nullptr : &it->second;
}

// The width unit is the average width of the 52 letters in the system
// font, rounded, so templates laid out for the Windows system font still
// hold their texts in ours, which runs wider.
DWORD GetDialogBaseUnits(void)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    DWORD extent = GetTextExtent(0, letters, 52);
    return (DWORD)MAKELONG((LOWORD(extent) + 26) / 52, HIWORD(extent));
}

int DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, FARPROC dialog_proc, LPARAM init)
{
    const DLGDEF *def = resource_dialog(instance, template_name);
    if (!def)
        return -1;
    DWORD units = GetDialogBaseUnits();
    int bx = LOWORD(units), by = HIWORD(units);
    HWND top = owner;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    int x = def->x * bx / 4, y = def->y * by / 8;
    if (top && !(def->style & DS_ABSALIGN)) {
        POINT p{0, 0};
        ClientToScreen(top, &p);
        x += p.x;
        y += p.y;
    }
    HWND dialog = dialog_window(def->caption, def->style, x, y, def->cx * bx / 4, def->cy * by / 8, top, instance,
                                dialog_proc);
    if (!dialog)
        return -1;
    for (int i = 0; i < def->item_count; i++) {
        const DLGITEMDEF &it = def->items[i];
        CreateWindow(it.class_name, it.text ? it.text : "", it.style | WS_CHILD | WS_VISIBLE, it.x * bx / 4,
                     it.y * by / 8, it.cx * bx / 4, it.cy * by / 8, dialog, (HMENU)(WORD)it.id, instance, nullptr);
    }
    ModalInfo info;
    info.message_box = 0;
    info.template_name = (uintptr_t)template_name >= 0x10000 ? template_name : "";
    info.type = 0;
    info.owner = top;
    modal_register(dialog, info);
    return dialog_run(dialog, top, init, -1);
}

int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, FARPROC dialog_proc)
{
    return DialogBoxParam(instance, template_name, owner, dialog_proc, 0);
}

void EndDialog(HWND dialog, int result)
{
    if (DialogState *s = state(dialog)) {
        s->ended = true;
        s->result = result;
    }
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState *s = state(dialog);
    switch (message) {
    case WM_CLOSE:
        press(dialog, IDCANCEL);
        return 0;
    case WM_SETFOCUS:
        if (s)
            focus_control(dialog, s->last_focus && IsWindow(s->last_focus) ? s->last_focus : first_tab_stop(dialog));
        return 0;
    case DM_GETDEFID:
        return s ? MAKELONG(s->default_id, 0x534B) : 0;
    case DM_SETDEFID:
        if (s)
            s->default_id = wParam;
        return TRUE;
    case WM_NCDESTROY:
        DefWindowProc(dialog, message, wParam, lParam);
        delete s;
        set_control_state(dialog, nullptr);
        return 0;
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto *cs = static_cast<const CREATESTRUCT *>(PtrFromLParam(lParam));
        if (auto *handed = cs ? static_cast<std::unique_ptr<DialogState> *>(cs->lpCreateParams) : nullptr)
            set_control_state(hwnd, handed->release());
    }
    DialogState *s = state(hwnd);
    if (s && s->proc && message != WM_NCCREATE && message != WM_NCDESTROY) {
        LRESULT handled = CallWindowProc(s->proc, hwnd, message, wParam, lParam);
        if (handled || !IsWindow(hwnd))
            return handled;
    }
    return DefDlgProc(hwnd, message, wParam, lParam);
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> stops;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (tab_stop(c) || c == control)
            stops.push_back(c);
    if (stops.empty())
        return 0;
    size_t n = stops.size(), at = 0;
    while (at < n && stops[at] != control)
        at++;
    if (at == n)
        return tab_stop(stops[0]) ? stops[0] : 0;
    for (size_t k = 1; k <= n; k++) {
        HWND c = stops[previous ? (at + n - k) % n : (at + k) % n];
        if (tab_stop(c))
            return c;
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG *msg)
{
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0);
        switch (msg->wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS))
                break;
            focus_control(dialog, GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS)
                break;
            HWND f = GetFocus();
            LRESULT fc = f ? SendMessage(f, WM_GETDLGCODE, 0, 0) : 0;
            if (fc & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))
                press(dialog, GetDlgCtrlID(f));
            else
                press(dialog, LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0)));
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS)
                break;
            press(dialog, IDCANCEL);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS))
                break;
            focus_control(dialog,
                          GetNextDlgTabItem(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP));
            return TRUE;
        }
    }
    // A button's underlined letter presses it: with Alt always, alone
    // unless the focus is a control that takes typed characters.
    if (msg->message == WM_SYSCHAR ||
        (msg->message == WM_CHAR &&
         !(SendMessage(msg->hwnd, WM_GETDLGCODE, 0, 0) & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS)))) {
        if (press_mnemonic(dialog, (char)msg->wParam))
            return TRUE;
    }
    // Alt+letter stays in the dialog: it has no menu bar to open.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam != VK_F4 && msg->wParam != VK_SPACE && msg->wParam != VK_MENU) {
        TranslateMessage(msg);
        return TRUE;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text)
{
    SetWindowText(GetDlgItem(dialog, id), text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int max_count)
{
    return GetWindowText(GetDlgItem(dialog, id), buffer, max_count);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, const void *pointer)
{
    return SendMessage(GetDlgItem(dialog, id), message, wParam, pointer);
}
