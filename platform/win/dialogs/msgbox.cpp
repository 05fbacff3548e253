// MessageBox: a modal dialog laid out for its text, the icon of its MB_ICON
// flag and the buttons of its type, owned by the top-level window of the
// owner given; it answers the id of the button pressed. The box is at most
// five eighths of the screen wide: the text keeps its line breaks and is
// wrapped between words, a long path after its separators. It is centred on
// the owner (on the screen without one) and kept wholly on screen. Escape
// answers IDCANCEL where there is a Cancel button, IDOK in a box with OK
// alone.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/win/dialogs/dialog_internal.h"
#include "platform/win/gdi/gdi_internal.h"

namespace {

struct Button {
    const char *text;
    int id;
};

std::vector<Button> buttons_of(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"&Abort", IDABORT}, {"&Retry", IDRETRY}, {"&Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"&Yes", IDYES}, {"&No", IDNO}, {"Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{"&Yes", IDYES}, {"&No", IDNO}};
    case MB_RETRYCANCEL:
        return {{"&Retry", IDRETRY}, {"Cancel", IDCANCEL}};
    }
    return {{"OK", IDOK}};
}

LPCSTR icon_of(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    }
    return nullptr;
}

bool has_cancel(UINT type)
{
    UINT t = type & MB_TYPEMASK;
    return t == MB_OKCANCEL || t == MB_YESNOCANCEL || t == MB_RETRYCANCEL;
}

UINT box_type = 0;

LRESULT msgbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((SendMessage(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
                SetFocus(c);
        return FALSE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const ModalInfo *info = modal_info(hwnd);
    UINT type = info ? info->type : box_type;
    int id = wParam;
    if (id == IDCANCEL && !has_cancel(type) && !GetDlgItem(hwnd, IDCANCEL)) {
        if ((type & MB_TYPEMASK) != MB_OK)
            return TRUE;
        id = IDOK;
    }
    EndDialog(hwnd, id);
    return TRUE;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    std::string body = text ? text : "";
    // A last line break ends the text rather than adding an empty line.
    std::string shown = body.size() > 1 && body.back() == '\n' ? body.substr(0, body.size() - 1) : body;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    LPCSTR icon = icon_of(type);
    const int margin = gdi::scaled(16), icon_size = GetSystemMetrics(SM_CXICON), button_w = gdi::scaled(64),
              button_h = gdi::scaled(24), gap = gdi::scaled(12);
    std::vector<Button> buttons = buttons_of(type);
    int row_w = (int)buttons.size() * button_w + ((int)buttons.size() - 1) * gap;
    int text_x = margin + (icon ? icon_size + margin : 0);
    int widest_client = sw * 5 / 8 - 2 * GetSystemMetrics(SM_CXDLGFRAME);
    RECT measured;
    SetRect(&measured, 0, 0, std::max(widest_client - text_x - margin, 8 * margin), 0);
    HDC screen = GetDC(0);
    DrawText(screen, shown.c_str(), (int)shown.size(), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    ReleaseDC(0, screen);
    int text_w = measured.right, text_h = std::max((int)measured.bottom, (int)HIWORD(GetTextExtent(0, "X", 1)));
    int body_h = std::max(text_h, icon ? icon_size : 0);
    int caption_w = caption ? (int)LOWORD(GetTextExtent(0, caption, (int)std::string(caption).size())) + 48 : 0;
    int client_w = std::max({text_x + text_w + margin, row_w + 2 * margin, std::min(caption_w, widest_client)});
    int button_y = margin + body_h + margin;
    int client_h = button_y + button_h + gap;

    HWND top = owner;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    HINSTANCE instance = top ? GetWindowWord(top, GWW_HINSTANCE) : 0;
    FARPROC proc = MakeProcInstance(msgbox_proc, instance);
    box_type = type;
    HWND box = dialog_window(caption ? caption : "Error", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                             (sw - client_w) / 2, (sh - client_h) / 2 - 20, client_w, client_h, top, instance, proc);
    if (!box) {
        FreeProcInstance(proc);
        return 0;
    }
    RECT outer, around;
    GetWindowRect(box, &outer);
    if (top && IsWindowVisible(top))
        GetWindowRect(top, &around);
    else
        SetRect(&around, 0, 0, sw, sh);
    int w = outer.right - outer.left, h = outer.bottom - outer.top;
    int x = std::clamp((around.left + around.right - w) / 2, 0, std::max(0, sw - w));
    int y = std::clamp((around.top + around.bottom - h) / 2, 0, std::max(0, sh - h));
    SetWindowPos(box, 0, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (icon) {
        HWND ic = CreateWindow("static", "", WS_CHILD | WS_VISIBLE | SS_ICON, margin,
                               margin + (body_h - icon_size) / 2, icon_size, icon_size, box, (HMENU)0xFFFE, instance,
                               nullptr);
        SendMessage(ic, STM_SETICON, LoadIcon(0, icon), 0);
    }
    // Exactly as wide as the widest line measured, so the static breaks its
    // lines where they were measured.
    CreateWindow("static", shown.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, text_x,
                 margin + (body_h - text_h) / 2, text_w, text_h, box, (HMENU)0xFFFF, instance, nullptr);
    int def = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    x = (client_w - row_w) / 2;
    for (int i = 0; i < (int)buttons.size(); i++) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        CreateWindow("button", buttons[(size_t)i].text, style, x, button_y, button_w, button_h, box,
                     (HMENU)(WORD)buttons[(size_t)i].id, instance, nullptr);
        x += button_w + gap;
    }
    ModalInfo info;
    info.message_box = 1;
    info.text = body;
    info.type = type;
    info.owner = top;
    modal_register(box, info);
    int on_quit = has_cancel(type) ? IDCANCEL : buttons[0].id;
    int result = dialog_run(box, top, 0, on_quit);
    FreeProcInstance(proc);
    return result;
}
