// The entry of a window program: reads its options (before any display is
// opened, so that --help never needs one), registers the main and progress
// window classes (the first instance only), opens the main window, chooses
// the file the command line names, and runs the message loop until WM_QUIT,
// whose wParam is the program's exit status.
#include "format/options.h"
#include "format/stuff.h"
#include "platform/dos/dos_dir.h"
#include "platform/dos/dos_path.h"
#include "win/shell/layout.h"
#include "win/shell/shell.h"

HINSTANCE instance = 0;

namespace {

// The instances of the program whose WINMAIN runs, and the process-wide
// switches as they were before the first.
int instances_running = 0;
const struct rtl_names *saved_dos_paths = nullptr;
void *(*saved_alloc)(uint32_t) = nullptr;
void (*saved_free)(void *) = nullptr;

void register_classes(HINSTANCE hInstance)
{
    WNDCLASS wc = {};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.hInstance = hInstance;

    wc.lpfnWndProc = WNDPROC;
    wc.hIcon = LoadIcon(hInstance, "ICON_1");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszMenuName = program_settings.menu_name;
    wc.lpszClassName = program_settings.class_name;
    RegisterClass(&wc);

    wc.lpfnWndProc = PROGRESSPROC;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_WAIT);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = program_settings.progress_class;
    RegisterClass(&wc);
}

// The program's initial data, as each instance's own data segment held it:
// the layer may start the program more than once in one process.
void start_state(void)
{
    busy = 0;
    cancelled = 0;
    quit_requested = 0;
    quit_status = 0;
    display_gone = 0;
    focus_id = 0;
    progress_window = 0;
    max_chunk = DEFAULT_CHUNK;
    file_info = nullptr;
    info_record = {};
    info_name[0] = '\0';
}

// The main window's outer size at a scale, from the fixed font's metrics
// there, as WM_CREATE sizes it.
void main_outer_size(const TEXTMETRIC *fixed, int *width, int *height)
{
    struct point16 size = main_window_size((int16_t)fixed->tmAveCharWidth, (int16_t)fixed->tmHeight);
    *width = size.x;
    *height = size.y;
}

} // namespace

int program_arguments(int *argc, char **argv, int *status)
{
    return parse_options(argc, argv, &program_command_line, status);
}

int PASCAL WINMAIN(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // Every name the program hands the file services is a DOS path, and
    // its transfer buffer comes from the local heap, while it runs: the
    // process-wide switches are set back when the last instance in the
    // process returns (the test driver runs several).
    if (instances_running++ == 0) {
        saved_dos_paths = rtl_dos_paths;
        saved_alloc = buffer_alloc;
        saved_free = buffer_free;
    }
    rtl_dos_paths = &dos_names;
    // The panes open on the start directory: its names are read while the
    // window is made.
    dos_dir_read_ahead(".");
    start_state();
    if (!hPrevInstance)
        register_classes(hInstance);
    instance = hInstance;

    // On a dense screen that is small, the window grows only as far as it
    // fits: Accept and Cancel stay on the screen.
    FitScaleToWorkArea(main_outer_size);
    main_window = CreateWindow(program_settings.class_name, program_settings.class_name,
                               WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, 0, 0, hInstance, nullptr);
    // The command line is at most one host file, spaces and all.
    open_with(lpCmdLine);
    ShowWindow(main_window, nCmdShow);
    UpdateWindow(main_window);

    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (--instances_running == 0) {
        free_buffers();
        rtl_dos_paths = saved_dos_paths;
        buffer_alloc = saved_alloc;
        buffer_free = saved_free;
    }
    return (int)msg.wParam;
}
