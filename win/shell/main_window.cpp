// The main window: its procedure, the fixed-font layout of its child
// controls, the menu commands, files dropped on it and the Accept button,
// which composes the two paths, opens the progress window and runs the
// program's work inside the handler. While the work runs (busy) a second Accept does nothing, and a
// quit (Cancel, Exit, the close box) is held until the work has returned.
#include <cstdio>
#include <cstring>

#include "platform/dos/dos.h"
#include "win/shell/layout.h"
#include "win/shell/shell.h"

HWND main_window = 0;
int busy = 0;
const char *work_text = nullptr;
TEXTMETRIC fixed_metrics;
HWND controls[RING_ROOM];
FARPROC old_procs[RING_ROOM];

namespace {

constexpr DWORD FIELD_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_OEMCONVERT;
constexpr DWORD LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_SORT;
constexpr DWORD DIR_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_LEFT;

// One child control of the table: its role, class, text, style and id.
struct control_row {
    enum control_role role;
    const char *class_name;
    const char *text;
    DWORD style;
    int16_t id;
};

void create_control(HWND hwnd, const struct control_row &row)
{
    // Where names have one case the fields deliver it; where they have two,
    // data.bin and DATA.BIN are two files and a name is taken as typed.
    DWORD style = row.style;
    if (row.role == ROLE_IN_NAME || row.role == ROLE_OUT_NAME || row.role == ROLE_CHUNK)
        style |= dos_names_have_case() ? 0 : ES_UPPERCASE;
    struct place at = control_place(row.role, unit_width(), unit_height(), (int16_t)GetSystemMetrics(SM_CXVSCROLL));
    HWND control = CreateWindow(row.class_name, row.text, style, at.x, at.y, at.width, at.height, hwnd,
                                (HMENU)row.id, GetWindowWord(hwnd, GWW_HINSTANCE), nullptr);
    if (row.id >= 0 && row.id < program_settings.ring_size)
        controls[row.id] = control;
    // A name field takes a path as long as a pane composes, so what is
    // typed is never cut when the pane reads it.
    if (row.role == ROLE_IN_NAME || row.role == ROLE_OUT_NAME)
        SendMessage(control, EM_LIMITTEXT, (WPARAM)(PATH_ROOM - 1), 0L);
}

void create_controls(HWND hwnd)
{
    const struct shell_ids &ids = program_settings.ids;
    start_dirs();
    const struct control_row rows[] = {
        {ROLE_IN_LIST, "listbox", nullptr, LIST_STYLE, ids.in_list},
        {ROLE_IN_NAME, "edit", nullptr, FIELD_STYLE, ids.in_name},
        {ROLE_OUT_LIST, "listbox", nullptr, LIST_STYLE, ids.out_list},
        {ROLE_OUT_NAME, "edit", nullptr, FIELD_STYLE, ids.out_name},
        {ROLE_CHUNK, "edit", nullptr, FIELD_STYLE, ids.chunk},
        {ROLE_ACCEPT, "button", "Accept", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, ids.accept},
        {ROLE_CANCEL, "button", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, ids.cancel},
        {ROLE_OUT_DIR, "static", out_dir, DIR_STYLE, ID_OUT_DIR},
        {ROLE_IN_DIR, "static", in_dir, DIR_STYLE, ID_IN_DIR},
    };
    for (const struct control_row &row : rows)
        if (row.role != ROLE_CHUNK || ids.chunk >= 0)
            create_control(hwnd, row);
}

// The ring's controls get TABPROC in front of their own procedures.
void subclass_ring(void)
{
    FARPROC tab_proc = MakeProcInstance(TABPROC, instance);
    for (int id = 0; id < program_settings.ring_size; id++) {
        old_procs[id] = (FARPROC)GetWindowLong(controls[id], GWL_WNDPROC);
        SetWindowLong(controls[id], GWL_WNDPROC, (LONG)tab_proc);
    }
}

void on_create(HWND hwnd)
{
    main_window = hwnd;
    busy = 0;
    HDC hdc = GetDC(hwnd);
    SelectObject(hdc, GetStockObject(SYSTEM_FIXED_FONT));
    GetTextMetrics(hdc, &fixed_metrics);
    ReleaseDC(hwnd, hdc);

    struct point16 size = main_window_size(unit_width(), unit_height());
    SetWindowPos(hwnd, 0, 0, 0, size.x, size.y, SWP_NOZORDER | SWP_NOMOVE);
    struct place info = info_area(unit_width(), unit_height());
    SetRect(&info_rect, info.x, info.y, info.x + info.width, info.y + info.height);

    create_controls(hwnd);
    subclass_ring();
    start_panes();
    if (program_settings.ids.chunk >= 0) {
        std::snprintf(chunk_text, sizeof chunk_text, "%ld", (long)max_chunk);
        SetWindowText(controls[program_settings.ids.chunk], chunk_text);
    }
    SetFocus(controls[focus_id]);
    select_field(controls[focus_id]);
    DragAcceptFiles(hwnd, TRUE);
}

// A file dropped from the desktop is chosen as "Open with" chooses it: the
// first of several. While the work runs it is let go, as a second Accept is.
void take_dropped_file(HDROP drop)
{
    char dropped[PATH_ROOM];
    if (!busy && !quit_requested && DragQueryFile(drop, 0xFFFF, nullptr, 0) > 0 &&
        DragQueryFile(drop, 0, nullptr, 0) < PATH_ROOM) {
        DragQueryFile(drop, 0, dropped, PATH_ROOM);
        open_with(dropped);
    }
    DragFinish(drop);
}

// A quit while the work runs asks first, and is then held for the end of the
// work: the work's files are open, and its state lives in this handler's
// frame. The question belongs to the main window whether or not it has the
// focus: the window manager's close comes without it.
void quit(HWND hwnd, int destroy)
{
    if (busy) {
        if (!quit_requested &&
            MessageBox(main_window, program_settings.stop_question, program_settings.caption,
                       MB_YESNO | MB_ICONQUESTION) == IDYES)
            end_program(0);
    } else if (destroy)
        DestroyWindow(hwnd);
    else
        PostQuitMessage(0);
}

void run_work(void (*work)(const char *in_path, const char *out_path), const char *text);

void accept(void)
{
    if (busy || quit_requested)
        return;
    check_now();
    // A folder typed into the output field moved the pane there; the
    // pane's name is the file, and the field shows it from now on.
    settle_output_field();
    GetWindowText(controls[program_settings.ids.out_name], scratch, PATH_ROOM);
    scratch[PATH_ROOM - 1] = '\0';
    if (!name_fits(scratch))
        return;
    if (scratch[0] && !std::strpbrk(scratch, ":\\"))
        std::strcpy(out_name, scratch);
    if (make_path(in_dir, in_name, in_path) || make_path(out_dir, out_name, out_path)) {
        run_dialog("BadFilesBox", BADFILES);
        return;
    }
    run_work(program_settings.work, program_settings.progress_text);
}

// Runs work on the composed paths with the progress window showing text.
void run_work(void (*work)(const char *in_path, const char *out_path), const char *text)
{
    RECT outer;
    GetWindowRect(main_window, &outer);
    struct place at = progress_place((int16_t)(outer.right - outer.left), (int16_t)(outer.bottom - outer.top),
                                     unit_width(), unit_height());
    progress_window = CreateWindow(program_settings.progress_class, program_settings.class_name,
                                   WS_CHILD | WS_VISIBLE | WS_DLGFRAME, at.x, at.y, at.width, at.height, main_window,
                                   0, instance, nullptr);
    work_text = text;
    UpdateWindow(progress_window);
    busy = 1;
    // The keyboard reaches the work's Cancel at once; the ring control that
    // had the focus gets it back when the window goes.
    SetFocus(progress_window);
    work(in_path, out_path);
    // Not busy before the progress window goes: the focus it held then
    // returns to the ring control through WM_SETFOCUS instead of being lost.
    HWND progress = progress_window;
    progress_window = 0;
    busy = 0;
    work_text = nullptr;
    DestroyWindow(progress);
    if (quit_requested)
        PostQuitMessage(quit_status);
}

// The answer to a control's notification.
LRESULT on_control(HWND hwnd, WPARAM id, LPARAM lParam)
{
    const struct shell_ids &ids = program_settings.ids;
    int code = (int)HIWORD(lParam);
    int16_t control = (int16_t)id;
    if (control == ids.in_name || control == ids.out_name) {
        edit_changed(code, control == ids.in_name ? INPUT_PANE : OUTPUT_PANE);
        if (code == EN_CHANGE)
            check_when_paused();
        return 0;
    }
    if (control == ids.in_list || control == ids.out_list) {
        list_dblclick(code, control == ids.in_list ? INPUT_PANE : OUTPUT_PANE);
        update_file_info();
        return 0;
    }
    if (control == ids.cancel) {
        quit(hwnd, 0);
        return 0;
    }
    if (control == ids.accept)
        accept();
    return DefWindowProc(hwnd, WM_COMMAND, id, lParam);
}

} // namespace

void do_menu_command(HWND hwnd, WPARAM command)
{
    if (command == IDM_EXIT)
        quit(hwnd, 1);
    else if (command == IDM_ABOUT)
        run_dialog(program_settings.about_name, ABOUT);
    else if (program_settings.menu_command && !busy && !quit_requested)
        program_settings.menu_command((unsigned int)command);
}

void run_input_work(void (*work)(const char *in_path, const char *out_path), const char *text)
{
    if (busy || quit_requested)
        return;
    if (make_path(in_dir, in_name, in_path)) {
        run_dialog("BadFilesBox", BADFILES);
        return;
    }
    out_path[0] = '\0';
    run_work(work, text);
}

LRESULT PASCAL WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        on_create(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        return 0;
    case WM_SETFOCUS:
        SetFocus(busy ? progress_window : controls[focus_id]);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC hdc = BeginPaint(hwnd, &paint);
        paint_labels(hdc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_CLOSE:
        quit(hwnd, 1);
        return 0;
    case WM_DROPFILES:
        take_dropped_file((HDROP)wParam);
        return 0;
    case WM_ENDSESSION:
        if (wParam)
            lose_display();
        return 0;
    case WM_TIMER:
        if (wParam == CHECK_TIMER)
            check_now();
        return 0;
    case WM_CHECK_NOW:
        check_now();
        return 0;
    case WM_COMMAND:
        if (LOWORD(lParam) == 0) {
            do_menu_command(hwnd, wParam);
            return 0;
        }
        return on_control(hwnd, wParam, lParam);
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}
