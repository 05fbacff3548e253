// The "edit" class, single line: typing (folded by ES_UPPERCASE or
// ES_LOWERCASE), Backspace, Delete, the arrows, Home and End (with Shift to
// select), mouse placing and selecting, a text that scrolls sideways with
// ES_AUTOHSCROLL, and the clipboard (WM_COPY, WM_CUT, WM_PASTE from Ctrl+C,
// Ctrl+X, Ctrl+V, Ctrl+Insert, Shift+Delete, Shift+Insert; Ctrl+A selects
// all; a selection becomes PRIMARY, which the middle button pastes). The
// text is UTF-8: a character typed arrives as the WM_CHAR bytes of its
// sequence and goes in whole. After every change of its text, WM_SETTEXT
// included, it sends EN_CHANGE to the parent; WM_GETTEXT answers at most
// the buffer's size less one bytes.
#include <algorithm>
#include <cstring>

#include "platform/win/controls/controls.h"
#include "platform/win/controls/edit_text.h"
#include "platform/win/kernel/utf8.h"
#include "platform/win/user/selections.h"

namespace {

// One per field, made at WM_CREATE and freed at WM_DESTROY. The model owns the text, caret and
// selection; the rest is about the window. modified is set by changed() and cleared by WM_SETTEXT,
// so it tells of edits since the program last set the text.
struct EditState {
    EditText model;
    int scroll = 0; // first character shown, a byte offset
    std::string pending; // the bytes of a character that WM_CHAR has begun
    bool focused = false;
    bool dragging = false;
    bool modified = false;
};

// Pixels left free at either side. Painting and index_at both start from it, so a click lands on
// the character drawn there.
constexpr int margin = 2;

EditState *state(HWND hwnd)
{
    return static_cast<EditState *>(control_state(hwnd));
}

LONG style_of(HWND hwnd)
{
    return GetWindowLong(hwnd, GWL_STYLE);
}

// The parent handles this before it returns and may destroy the field. After a call, test IsWindow
// before sending more, and don't use an EditState pointer fetched earlier.
void notify(HWND hwnd, WORD code)
{
    SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetWindowWord(hwnd, GWW_ID), MAKELONG(hwnd, code));
}

// Pixel width of the bytes from `from` up to `to`, both on character boundaries. GetTextExtent
// packs the width in the low word and the height in the high one.
int width_of(const std::string &s, int from, int to)
{
    if (to <= from)
        return 0;
    return LOWORD(GetTextExtent(0, s.c_str() + from, to - from));
}

int client_width(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc.right - 2 * margin;
}

// Keeps the caret in view by moving the first character shown.
void keep_caret_visible(HWND hwnd)
{
    EditState *s = state(hwnd);
    const std::string &t = s->model.text;
    int caret = s->model.caret;
    // A caret left of the view brings four more characters into sight before it, so the user sees
    // what precedes it. In ASCII text with scroll 20, a caret moved to 10 makes scroll 6.
    if (caret < s->scroll) {
        s->scroll = caret;
        for (int k = 0; k < 4; k++)
            s->scroll = (int)utf8::prev(t, (size_t)s->scroll);
    }
    int w = client_width(hwnd);
    // Drops characters on the left one at a time until the caret fits. The one pixel less is for
    // the caret's own bar: in a width of 100 the text before it may take 99.
    while (s->scroll < caret && width_of(t, s->scroll, caret) > w - 1)
        s->scroll = (int)utf8::next(t, (size_t)s->scroll);
    // Replacing a selection that began before scroll can leave the old offset inside a character
    // of the new text, so it is brought back to a boundary.
    s->scroll = (int)utf8::floor(t, (size_t)std::clamp(s->scroll, 0, (int)t.size()));
}

// For each edit of the text except WM_SETTEXT, which must leave modified false. All work on the
// state comes before the notifications, since the parent may destroy the field in either of them.
void changed(HWND hwnd)
{
    state(hwnd)->modified = true;
    keep_caret_visible(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, EN_UPDATE);
    if (IsWindow(hwnd))
        notify(hwnd, EN_CHANGE);
}

// What is selected in a field is the desktop's PRIMARY selection.
void offer_primary(HWND hwnd)
{
    const EditText &m = state(hwnd)->model;
    // An empty selection leaves PRIMARY as it is. The middle button relies on this: it collapses
    // the selection before it pastes.
    if (m.has_selection())
        selection_put(display::Selection::primary,
                      std::string_view(m.text).substr((size_t)m.sel_start(), (size_t)(m.sel_end() - m.sel_start())));
}

// For a caret or selection that changed while the text did not: it repaints but sends the parent
// nothing.
void moved(HWND hwnd)
{
    offer_primary(hwnd);
    keep_caret_visible(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Finds the boundary nearest to x by walking the characters from the first one shown. A character
// 8 pixels wide that starts at 2 is split at 6: x = 5 gives the offset before it, x = 6 goes on to
// the one after. Left of the text it answers scroll, beyond the end the text's size.
int index_at(HWND hwnd, int x)
{
    EditState *s = state(hwnd);
    const std::string &t = s->model.text;
    int i = s->scroll, px = margin;
    while (i < (int)t.size()) {
        int n = (int)utf8::next(t, (size_t)i);
        int cw = width_of(t, i, n);
        if (x < px + cw / 2)
            break;
        px += cw;
        i = n;
    }
    return i;
}

LRESULT edit_on_create(HWND hwnd, LPARAM lParam)
{
    auto *s = new EditState;
    set_control_state(hwnd, s);
    LONG style = style_of(hwnd);
    // Folding applies to what is typed or pasted; the creation text below goes through set(),
    // which keeps it as given. ES_UPPERCASE wins if both styles are set.
    s->model.fold = (style & ES_UPPERCASE) ? 1 : (style & ES_LOWERCASE) ? -1 : 0;
    const CREATESTRUCT *cs = static_cast<const CREATESTRUCT *>(PtrFromLParam(lParam));
    if (cs && cs->lpszName)
        s->model.set(cs->lpszName);
    return 0;
}

LRESULT edit_on_destroy(HWND hwnd)
{
    delete state(hwnd);
    set_control_state(hwnd, nullptr);
    return 0;
}

LRESULT edit_on_paint(HWND hwnd)
{
    EditState *s = state(hwnd);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH back = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    FillRect(hdc, &rc, back);
    DeleteObject(back);
    const std::string &t = s->model.text;
    TEXTMETRIC tm;
    GetTextMetrics(hdc, &tm);
    int y = (rc.bottom - tm.tmHeight) / 2;
    bool enabled = IsWindowEnabled(hwnd);
    // Without the focus the selection is kept but not shown, unless ES_NOHIDESEL asks for it.
    bool show_sel = s->focused || (style_of(hwnd) & ES_NOHIDESEL);
    int a = s->model.sel_start(), b = s->model.sel_end();
    SetBkMode(hdc, OPAQUE);
    int x = margin;
    // Draws one character at a time, each with its own background, so a selection can begin and
    // end anywhere. x advances by the same widths that index_at adds up, which keeps clicks and
    // drawing in step.
    for (int i = s->scroll; i < (int)t.size() && x < rc.right;) {
        int n = (int)utf8::next(t, (size_t)i);
        bool sel = show_sel && i >= a && i < b;
        SetBkColor(hdc, GetSysColor(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetTextColor(hdc, GetSysColor(!enabled ? COLOR_GRAYTEXT : sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        TextOut(hdc, x, y, t.c_str() + i, n - i);
        x += width_of(t, i, n);
        i = n;
    }
    // The caret is a bar one pixel wide painted with the text, so moving it needs a repaint of the
    // field. It gives way to a selection.
    if (s->focused && !s->model.has_selection()) {
        int cx = margin + width_of(t, s->scroll, s->model.caret);
        RECT caret;
        SetRect(&caret, cx, y, cx + 1, y + tm.tmHeight);
        FillRect(hdc, &caret, GetStockObject(BLACK_BRUSH));
    }
    EndPaint(hwnd, &ps);
    return 0;
}

// Gathers the WM_CHAR bytes of one UTF-8 character: true when `ch`
// completes one, which is then in s->pending.
bool gather_char(EditState *s, unsigned char ch)
{
    // An ASCII or lead byte begins a new character and drops one left unfinished.
    if (ch < 0x80 || ch >= 0xC0)
        s->pending.clear();
    else if (s->pending.empty())
        return false; // a continuation without its lead byte
    s->pending += (char)ch;
    unsigned char lead = (unsigned char)s->pending[0];
    // The lead byte tells the length. For é, 0xC3 asks for two bytes and answers false; 0xA9 then
    // makes the size 2 and completes it. A lead of 0xF8 or above counts as a single byte.
    size_t length = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xC0 && lead < 0xE0 ? 2 : 1;
    return s->pending.size() >= length;
}

// Types text over the selection as the user did: as far as the limit
// allows (EN_MAXTEXT when it cut), or not at all when it would not fit a
// field that does not scroll.
void type_text(HWND hwnd, const std::string &text)
{
    EditState *s = state(hwnd);
    // The edit is tried on a copy, so a refusal below leaves text, caret and selection untouched.
    EditText trial = s->model;
    bool full = false;
    if (!trial.type(text, &full)) {
        if (full)
            notify(hwnd, EN_MAXTEXT);
        return;
    }
    // Measures the whole text as it would become, after folding and the limit, not just the part
    // added.
    if (!(style_of(hwnd) & ES_AUTOHSCROLL) && width_of(trial.text, 0, (int)trial.text.size()) > client_width(hwnd)) {
        MessageBeep(0);
        return;
    }
    s->model = trial;
    changed(hwnd);
    // changed() may have ended the window. `full` is a local, so it can still be read here.
    if (full && IsWindow(hwnd))
        notify(hwnd, EN_MAXTEXT);
}

LRESULT edit_on_char(HWND hwnd, WPARAM ch)
{
    EditState *s = state(hwnd);
    if ((style_of(hwnd) & ES_READONLY))
        return 0;
    // Backspace also drops a character whose bytes were only partly received.
    if (ch == 8) {
        s->pending.clear();
        if (s->model.backspace())
            changed(hwnd);
        return 0;
    }
    // Control codes are not text: Ctrl+C and its like have already been acted on at WM_KEYDOWN.
    // gather_char comes last in the test, so these codes never enter pending.
    if (ch < 32 || ch == 127 || ch > 0xFF || !gather_char(s, (unsigned char)ch))
        return 0;
    // Taken out of the state first, because type_text can notify the parent, which may free the
    // state.
    std::string character = s->pending;
    s->pending.clear();
    type_text(hwnd, character);
    return 0;
}

LRESULT edit_on_copy(HWND hwnd, bool cut)
{
    EditState *s = state(hwnd);
    const EditText &m = s->model;
    if (!m.has_selection())
        return 0;
    selection_put(display::Selection::clipboard,
                  std::string_view(m.text).substr((size_t)m.sel_start(), (size_t)(m.sel_end() - m.sel_start())));
    // With a selection, backspace() removes exactly that selection. In a read-only field WM_CUT
    // still copies but removes nothing.
    if (cut && !(style_of(hwnd) & ES_READONLY) && s->model.backspace())
        changed(hwnd);
    return 0;
}

// A single-line field takes a pasted text up to its first line end.
LRESULT edit_on_paste(HWND hwnd, display::Selection from)
{
    if ((style_of(hwnd) & ES_READONLY))
        return 0;
    std::string text = selection_text(from);
    // Without a line end find_first_of answers npos, the largest size_t, and min keeps the full
    // length; "ab\r\ncd" is cut to 2 bytes. A text that begins with a line end becomes empty and
    // leaves the selection alone.
    text.resize(std::min(text.size(), text.find_first_of("\r\n")));
    if (!text.empty())
        type_text(hwnd, text);
    return 0;
}

LRESULT edit_on_keydown(HWND hwnd, WPARAM key)
{
    EditState *s = state(hwnd);
    // GetKeyState is negative while the key is down.
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    if (control && (key == 'C' || key == 'X' || key == 'V' || key == VK_INSERT)) {
        UINT message = key == 'X' ? WM_CUT : key == 'V' ? WM_PASTE : WM_COPY;
        // The shortcuts go through the field's own messages, so a key and a program's WM_COPY,
        // WM_CUT or WM_PASTE take the same path.
        SendMessage(hwnd, message, 0, 0L);
        return 0;
    }
    if (shift && (key == VK_INSERT || key == VK_DELETE)) {
        SendMessage(hwnd, key == VK_INSERT ? WM_PASTE : WM_CUT, 0, 0L);
        return 0;
    }
    switch (key) {
    case 'A':
        // A plain A does nothing here; its letter arrives as WM_CHAR.
        if (!control)
            return 0;
        s->model.select(0, -1);
        break;
    case VK_LEFT:
        s->model.left(shift);
        break;
    case VK_RIGHT:
        s->model.right(shift);
        break;
    case VK_HOME:
        s->model.home(shift);
        break;
    case VK_END:
        s->model.end(shift);
        break;
    case VK_DELETE:
        if (!(style_of(hwnd) & ES_READONLY) && s->model.del())
            changed(hwnd);
        // Returns without moved(): changed() has already scrolled and repainted, and the window
        // may be gone.
        return 0;
    default:
        return 0;
    }
    moved(hwnd);
    return 0;
}

LRESULT edit_on_lbuttondown(HWND hwnd, LPARAM lParam)
{
    EditState *s = state(hwnd);
    SetFocus(hwnd);
    int i = index_at(hwnd, (int16_t)LOWORD(lParam));
    // With Shift only the caret moves, so the selection grows from the old anchor; otherwise both
    // go to the point pressed.
    if (GetKeyState(VK_SHIFT) < 0)
        s->model.caret = i;
    else
        s->model.select(i, i);
    s->dragging = true;
    SetCapture(hwnd);
    moved(hwnd);
    return 0;
}

LRESULT edit_on_mousemove(HWND hwnd, LPARAM lParam)
{
    EditState *s = state(hwnd);
    if (!s->dragging)
        return 0;
    // The anchor stays where the button went down. The capture brings moves from outside too, so x
    // is read as signed.
    s->model.caret = index_at(hwnd, (int16_t)LOWORD(lParam));
    moved(hwnd);
    return 0;
}

// The middle button pastes PRIMARY where it is pressed.
LRESULT edit_on_mbuttondown(HWND hwnd, LPARAM lParam)
{
    // The focus change runs the parent's code, which may destroy the field.
    SetFocus(hwnd);
    EditState *s = IsWindow(hwnd) ? state(hwnd) : nullptr;
    if (!s)
        return 0;
    int i = index_at(hwnd, (int16_t)LOWORD(lParam));
    // Collapsing the selection makes the paste insert at this point instead of replacing what was
    // selected.
    s->model.select(i, i);
    moved(hwnd);
    return edit_on_paste(hwnd, display::Selection::primary);
}

LRESULT edit_on_lbuttonup(HWND hwnd)
{
    EditState *s = state(hwnd);
    if (s->dragging) {
        s->dragging = false;
        ReleaseCapture();
    }
    return 0;
}

LRESULT edit_on_lbuttondblclk(HWND hwnd)
{
    EditState *s = state(hwnd);
    const std::string &t = s->model.text;
    // Selects the run between spaces around the caret, which the first press of the double click
    // has placed. In "copy a.txt now" a caret at 7 selects 5 to 10. Going byte by byte is sound,
    // since a space byte never occurs inside a longer UTF-8 character.
    int a = s->model.caret, b = s->model.caret;
    while (a > 0 && t[(size_t)a - 1] != ' ')
        a--;
    while (b < (int)t.size() && t[(size_t)b] != ' ')
        b++;
    s->model.select(a, b);
    moved(hwnd);
    return 0;
}

LRESULT edit_on_focus(HWND hwnd, bool gained)
{
    EditState *s = state(hwnd);
    s->focused = gained;
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, gained ? EN_SETFOCUS : EN_KILLFOCUS);
    return 0;
}

LRESULT edit_on_settext(HWND hwnd, LPARAM lParam)
{
    EditState *s = state(hwnd);
    const char *text = static_cast<const char *>(PtrFromLParam(lParam));
    // The model, scroll and modified are all settled before the parent is told, as it may ask for
    // the text from within EN_CHANGE. A null text empties the field.
    s->model.set(text ? text : "");
    s->scroll = 0;
    s->modified = false;
    DefWindowProc(hwnd, WM_SETTEXT, 0, lParam);
    InvalidateRect(hwnd, nullptr, FALSE);
    notify(hwnd, EN_UPDATE);
    if (IsWindow(hwnd))
        notify(hwnd, EN_CHANGE);
    return TRUE;
}

LRESULT edit_on_gettext(HWND hwnd, WPARAM size, LPARAM lParam)
{
    char *buffer = static_cast<char *>(PtrFromLParam(lParam));
    if (!buffer || size == 0)
        return 0;
    const std::string &t = state(hwnd)->model.text;
    // One byte is kept for the closing zero: a size of 5 takes 4 bytes of a longer text and
    // answers 4.
    size_t n = std::min(t.size(), (size_t)size - 1);
    std::memcpy(buffer, t.data(), n);
    buffer[n] = 0;
    return (LRESULT)n;
}

LRESULT edit_on_replacesel(HWND hwnd, LPARAM lParam)
{
    const char *text = static_cast<const char *>(PtrFromLParam(lParam));
    EditState *s = state(hwnd);
    int fold = s->model.fold;
    // A program's text goes in with its own case, so folding is off for this one call. It is
    // restored before changed(), after which the state may be gone. The limit still applies, but a
    // cut sends no EN_MAXTEXT.
    s->model.fold = 0;
    bool did = s->model.type(text ? text : "");
    s->model.fold = fold;
    if (did)
        changed(hwnd);
    return 0;
}

} // namespace

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CREATE && message != WM_NCCREATE && !state(hwnd))
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Null until WM_CREATE has run; the cases below that use s are reached only with a state,
    // thanks to the test above.
    EditState *s = state(hwnd);
    switch (message) {
    case WM_CREATE:
        return edit_on_create(hwnd, lParam);
    case WM_DESTROY:
        return edit_on_destroy(hwnd);
    case WM_PAINT:
        return edit_on_paint(hwnd);
    case WM_ERASEBKGND:
        return 1;
    case WM_CHAR:
        return edit_on_char(hwnd, wParam);
    case WM_KEYDOWN:
        return edit_on_keydown(hwnd, wParam);
    case WM_LBUTTONDOWN:
        return edit_on_lbuttondown(hwnd, lParam);
    case WM_MOUSEMOVE:
        return edit_on_mousemove(hwnd, lParam);
    case WM_LBUTTONUP:
        return edit_on_lbuttonup(hwnd);
    case WM_LBUTTONDBLCLK:
        return edit_on_lbuttondblclk(hwnd);
    case WM_MBUTTONDOWN:
        return edit_on_mbuttondown(hwnd, lParam);
    case WM_COPY:
    case WM_CUT:
        return edit_on_copy(hwnd, message == WM_CUT);
    case WM_PASTE:
        return edit_on_paste(hwnd, display::Selection::clipboard);
    case WM_SETFOCUS:
        return edit_on_focus(hwnd, true);
    case WM_KILLFOCUS:
        return edit_on_focus(hwnd, false);
    case WM_SETTEXT:
        return edit_on_settext(hwnd, lParam);
    case WM_GETTEXT:
        return edit_on_gettext(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return (LRESULT)s->model.text.size();
    case WM_GETDLGCODE:
        // Asks a dialog to leave characters and arrow keys to the field, and says that it
        // understands EM_SETSEL.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case EM_GETSEL:
        // The lower offset is in the low word even when the caret is before the anchor: 3 to 7
        // gives 0x00070003.
        return MAKELONG(s->model.sel_start(), s->model.sel_end());
    case EM_SETSEL:
        // The signed casts turn 0xFFFF into -1, which select() takes as the end of the text; as a
        // start it is clamped to 0.
        s->model.select((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
        moved(hwnd);
        return 0;
    case EM_LIMITTEXT:
        // Zero restores the default. A limit below the present size cuts nothing; it only stops
        // further typing.
        s->model.limit = wParam ? (int)wParam : 30000;
        return 0;
    case EM_REPLACESEL:
        return edit_on_replacesel(hwnd, lParam);
    case EM_GETMODIFY:
        return s->modified;
    case EM_SETMODIFY:
        s->modified = wParam != 0;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
