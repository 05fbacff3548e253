// The progress window shown while the work behind Accept runs: a line of
// text above a bar whose upper half grows with the pieces done and whose
// lower half grows with the blocks done of the current piece, an Accept
// button without effect and a Cancel button that sets cancelled. The focus
// that the window is given goes to its Cancel button, and Escape while the
// focus is in the window presses it. The window
// only stores, paints and flags; the engines send it PROGRESS_TOTAL and
// PROGRESS_PIECE through send_progress, which keeps every total within the
// message's 16 bits, and pump the messages that repaint it.
#include <cstring>

#include "win/shell/layout.h"
#include "win/shell/shell.h"

HWND progress_window = 0;
int cancelled = 0;

namespace {

int overall_percent = 0;
int piece_percent = 0;
RECT progress_rect;
HBRUSH black_brush, light_grey_brush, white_brush, null_brush;
HPEN null_pen;
HWND progress_buttons[2];

// The piece bar moves before every block, far more often than a screen
// shows: its stripes are gathered in `owed` and invalidated at most once in
// this many milliseconds (about as often as the X11 display presents), so
// the pump before a block mostly finds nothing to paint. The overall bar
// moves at most once a column a run and is shown at once.
constexpr DWORD repaint_spacing = 16;
RECT owed;
DWORD last_shown;

// A work of thousands of small pieces would send the bars and pump the
// messages after every piece, far more often than a screen shows: the
// bars after a piece go out when they show a change, else at most once in
// this many milliseconds, which is also how soon a Cancel is seen. An
// overall bar held back is sent before a box shows the bars.
constexpr DWORD pump_spacing = 10;
DWORD last_pumped;
struct held_total {
    int held;
    uint32_t done, total;
} held;

void settle(HWND hwnd)
{
    if (IsRectEmpty(&owed))
        return;
    InvalidateRect(hwnd, &owed, FALSE);
    SetRectEmpty(&owed);
    last_shown = GetTickCount();
}

// done × 100 / all in 32 bits; a total of 0 shows as nothing done rather
// than dividing by it.
int percent_of(WPARAM done, LPARAM all)
{
    return all == 0 ? 0 : (int)((int32_t)done * 100 / all);
}

// A new percentage changes one half of the bar between its old and its new
// extent: only that stripe is invalidated, so the text, the outline and the
// buttons (which this window does not clip) are not painted again before
// every block of the work. A percentage that moves no column invalidates
// nothing.
void show_percent(HWND hwnd, int *shown, int percent, int lower_half)
{
    if (*shown == percent)
        return;
    struct place bar = progress_bar((int16_t)(progress_rect.right - progress_rect.left),
                                    (int16_t)(progress_rect.bottom - progress_rect.top), unit_width(), unit_height());
    int16_t was = bar_extent(*shown, bar.width);
    int16_t now = bar_extent(percent, bar.width);
    *shown = percent;
    if (was == now)
        return;
    int16_t middle = (int16_t)(bar.y + bar.height / 2);
    RECT stripe;
    // A rectangle drawn without a pen leaves out its right column, so the
    // last column of the old extent was never filled: the stripe starts
    // there. The white rest of the lower half starts one pixel after the grey.
    SetRect(&stripe, bar.x + (was < now ? was : now) - 1, lower_half ? middle : bar.y,
            bar.x + (was < now ? now : was) + 2, lower_half ? bar.y + bar.height : middle + 1);
    UnionRect(&owed, &owed, &stripe);
    if (!lower_half || GetTickCount() - last_shown >= repaint_spacing)
        settle(hwnd);
}

void create_buttons(HWND hwnd)
{
    HINSTANCE owner = GetWindowWord(hwnd, GWW_HINSTANCE);
    static const char *const texts[2] = {"Accept", "Cancel"};
    const DWORD styles[2] = {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON,
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON};
    const int16_t ids[2] = {program_settings.progress_accept_id, program_settings.progress_cancel_id};
    for (int i = 0; i < 2; i++) {
        struct place at = progress_button(i, unit_width(), unit_height());
        progress_buttons[i] = CreateWindow("button", texts[i], styles[i], at.x, at.y, at.width, at.height, hwnd,
                                           (HMENU)ids[i], owner, nullptr);
    }
}

void on_create(HWND hwnd)
{
    overall_percent = 0;
    piece_percent = 0;
    SetRectEmpty(&owed);
    last_shown = GetTickCount() - repaint_spacing;
    last_pumped = GetTickCount();
    held.held = 0;
    GetClientRect(hwnd, &progress_rect);
    black_brush = GetStockObject(BLACK_BRUSH);
    light_grey_brush = GetStockObject(LTGRAY_BRUSH);
    white_brush = GetStockObject(WHITE_BRUSH);
    null_brush = GetStockObject(NULL_BRUSH);
    null_pen = GetStockObject(NULL_PEN);
    create_buttons(hwnd);
}

void on_paint(HWND hwnd)
{
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    RECT client;
    GetClientRect(hwnd, &client);
    struct place bar = progress_bar((int16_t)(client.right - client.left), (int16_t)(client.bottom - client.top),
                                    unit_width(), unit_height());
    // The text stands above the bar; a paint of the bar alone leaves it.
    if (paint.rcPaint.top < bar.y) {
        const char *text = work_text ? work_text : program_settings.progress_text;
        int length = (int)std::strlen(text);
        int16_t text_width = (int16_t)LOWORD(GetTextExtent(hdc, text, length));
        TextOut(hdc, bar.x + (int16_t)(bar.width - text_width) / 2, unit_height() / 2, text, length);
    }

    int16_t right = (int16_t)(bar.x + bar.width);
    int16_t bottom = (int16_t)(bar.y + bar.height);
    int16_t middle = (int16_t)(bar.y + bar.height / 2);
    SelectObject(hdc, null_brush);
    Rectangle(hdc, bar.x, bar.y, right, bottom);
    SelectObject(hdc, null_pen);
    SelectObject(hdc, black_brush);
    Rectangle(hdc, bar.x, bar.y, bar.x + bar_extent(overall_percent, bar.width), middle + 1);
    SelectObject(hdc, light_grey_brush);
    int16_t piece_right = (int16_t)(bar.x + bar_extent(piece_percent, bar.width));
    Rectangle(hdc, bar.x, middle, piece_right, bottom);
    SelectObject(hdc, white_brush);
    Rectangle(hdc, piece_right + 1, middle, right, bottom);
    EndPaint(hwnd, &paint);
}

} // namespace

int progress_key(const MSG *msg)
{
    if (!progress_window || msg->message != WM_KEYDOWN || msg->wParam != VK_ESCAPE ||
        (msg->hwnd != progress_window && !IsChild(progress_window, msg->hwnd)))
        return 0;
    SendMessage(progress_window, WM_COMMAND, (WPARAM)program_settings.progress_cancel_id,
                MAKELONG(progress_buttons[1], BN_CLICKED));
    return 1;
}

void progress_settle(void)
{
    if (!progress_window)
        return;
    if (held.held) {
        held.held = 0;
        SendMessage(progress_window, PROGRESS_TOTAL, (WPARAM)held.done, (LPARAM)held.total);
    }
    settle(progress_window);
}

void send_progress(UINT message, uint32_t done, uint32_t total)
{
    scale_progress(&done, &total);
    SendMessage(progress_window, message, (WPARAM)done, (LPARAM)total);
}

int progress_after_piece(uint32_t done, uint32_t total)
{
    scale_progress(&done, &total);
    DWORD now = GetTickCount();
    if (piece_percent == 0 && percent_of(done, total) == overall_percent && now - last_pumped < pump_spacing) {
        held = {1, done, total};
        return 0;
    }
    held.held = 0;
    last_pumped = now;
    if (piece_percent != 0)
        SendMessage(progress_window, PROGRESS_PIECE, 0, 1L);
    SendMessage(progress_window, PROGRESS_TOTAL, (WPARAM)done, (LPARAM)total);
    return 1;
}

LRESULT PASCAL PROGRESSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        on_create(hwnd);
        return 0;
    case WM_DESTROY:
        return 0;
    case WM_SIZE:
        progress_rect.right = (int16_t)LOWORD(lParam);
        progress_rect.bottom = (int16_t)HIWORD(lParam);
        return 0;
    case WM_PAINT:
        on_paint(hwnd);
        return 0;
    case WM_SETFOCUS:
        SetFocus(progress_buttons[1]);
        return 0;
    case WM_COMMAND:
        if (LOWORD(lParam) != 0 && wParam == (WPARAM)program_settings.progress_cancel_id) {
            cancelled = 1;
            return 0;
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    case PROGRESS_TOTAL:
        show_percent(hwnd, &overall_percent, percent_of(wParam, lParam), 0);
        return 0;
    case PROGRESS_PIECE:
        show_percent(hwnd, &piece_percent, percent_of(wParam, lParam), 1);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
