// The window shell shared by both window programs: the program-wide state of
// the main window, its panes and the progress window, and the routines that
// the programs' engines and file-information routines call (show_message,
// flush_messages, end_program, the pane helpers). What differs between the
// programs comes from their settings table (settings.h).
#pragma once

#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/win/win16.h"
#include "win/shell/settings.h"

// Room of a pane's name: a host file name (255 bytes) and the zero.
inline constexpr size_t NAME_ROOM = 256;
// Room of a pane's directory: a host path and the zero.
inline constexpr size_t DIR_ROOM = PATH_MAX;
// Room of a composed path: a directory, a backslash and a name, so that
// make_path never has to cut one.
inline constexpr size_t PATH_ROOM = DIR_ROOM + NAME_ROOM;
inline constexpr size_t CHUNK_TEXT_ROOM = 257;
inline constexpr size_t MESSAGE_ROOM = 384;
inline constexpr int RING_ROOM = 7;
// The chunk size at start, and instead of one below the smallest.
inline constexpr int32_t DEFAULT_CHUNK = 700000;
inline constexpr int32_t SMALLEST_CHUNK = 1024;

// The directory texts, outside the keyboard ring.
inline constexpr int16_t ID_OUT_DIR = 7;
inline constexpr int16_t ID_IN_DIR = 8;
// The main window's timer of the paused-typing check.
inline constexpr UINT CHECK_TIMER = 1;
inline constexpr UINT CHECK_PAUSE_MS = 500;
// Posted to the main window when a name field lost the focus: the check now.
#define WM_CHECK_NOW (WM_USER + 16)
// Menu commands.
inline constexpr WPARAM IDM_EXIT = 3;
inline constexpr WPARAM IDM_ABOUT = 4;

// The engine's reports to the progress window: wParam done, lParam in all.
#define PROGRESS_TOTAL (WM_USER)
#define PROGRESS_PIECE (WM_USER + 1)

// ---- Shell state -----------------------------------------------------------

extern HINSTANCE instance;
extern HWND main_window;
extern HWND progress_window;
extern int busy;      // 1 while the work behind Accept (or a menu command's) runs
extern int cancelled; // set by Cancel, cleared and polled by the engine
// A quit that came while busy: carried out as soon as the work returned.
extern int quit_requested;
extern int quit_status;
// The display is gone (WM_ENDSESSION): nothing can be shown any more, every
// report goes to standard error, and the program ends with
// LOST_DISPLAY_STATUS once its work has returned. A split goes on to the
// end of the piece it writes, so that no piece is left cut short.
extern int display_gone;
inline constexpr int LOST_DISPLAY_STATUS = 20;
extern TEXTMETRIC fixed_metrics;
// The layout units cw and ch: the fixed font's average width and height.
inline int16_t unit_width(void) { return (int16_t)fixed_metrics.tmAveCharWidth; }
inline int16_t unit_height(void) { return (int16_t)fixed_metrics.tmHeight; }
extern char message_text[MESSAGE_ROOM];
extern HWND controls[RING_ROOM];
extern FARPROC old_procs[RING_ROOM];
extern int focus_id;

// ---- Pane state ------------------------------------------------------------

extern char in_dir[DIR_ROOM];
extern char in_name[NAME_ROOM];
extern char out_dir[DIR_ROOM];
extern char out_name[NAME_ROOM];
extern char scratch[PATH_ROOM];
extern char in_path[PATH_ROOM];
extern char out_path[PATH_ROOM];
extern int32_t max_chunk;
extern char chunk_text[CHUNK_TEXT_ROOM];
extern const struct file_info_record *file_info;
extern struct file_info_record info_record; // the one record the routines fill
extern char info_name[PATH_ROOM];           // path of the last successful look-up
extern RECT info_rect;

enum pane_side { INPUT_PANE = 0, OUTPUT_PANE = 1 };

// ---- Window, dialog and subclass procedures --------------------------------

LRESULT PASCAL WNDPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PASCAL PROGRESSPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PASCAL TABPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PASCAL ABOUT(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PASCAL BADFILES(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// ---- Messages --------------------------------------------------------------

// A report in a message box with the program's caption and an OK button,
// owned by the focus window; nothing is shown when no window of the program
// has the focus.
void show_message(const char *format, ...);
// The box behind show_message, of any MB_ type: formats into message_text
// and answers the button pressed, or 0 when no window has the focus.
int message_box(UINT type, const char *format, va_list args);
// Dispatches every waiting message and returns; never waits. A WM_QUIT met
// here is kept in quit_requested, to be carried out when the work returns.
void flush_messages(void);
// Ends the program with status: at once when idle, else as soon as the work
// has returned (it sets cancelled, so the work stops at its next test). The
// engines call it for the failures before their loop, then unwind.
void end_program(int status);
// The display is gone: display_gone, and the program ends.
void lose_display(void);
// Escape for the progress window, as IsDialogMessage takes a dialog's keys:
// 1 when msg was Escape in the window, which then pressed its Cancel.
int progress_key(const MSG *msg);
// Invalidates what the progress bars owe the screen, so that the next paint
// (a message box's, say) shows them as they stand.
void progress_settle(void);
// Sends PROGRESS_TOTAL or PROGRESS_PIECE with done of total, scaled into
// the message's 16 bits (scale_progress).
void send_progress(UINT message, uint32_t done, uint32_t total);
// The bars after a piece: the piece bar emptied and the overall bar at done
// of total (scaled), sent when that changes what they show or when some
// milliseconds have passed since the last were sent; else the overall bar
// is held until then or until a box shows the bars. Non-zero when they were
// sent, and the caller is to pump the messages (and so see a Cancel).
int progress_after_piece(uint32_t done, uint32_t total);
// Runs a modal dialog from the program's resources, owned by the main window.
void run_dialog(const char *name, WINDOWPROC procedure);
// Points the transfer buffer's allocation (get_buffers) at the program's
// local heap; the engines call it before they ask for their buffer.
void use_local_heap(void);

void do_menu_command(HWND hwnd, WPARAM command);
// Runs work on the input pane's composed path (the output path empty) as
// Accept runs its work: inside the handler, with the progress window showing
// text and busy set; a wildcard in the path shows "BadFilesBox" instead.
void run_input_work(void (*work)(const char *in_path, const char *out_path), const char *text);
// The progress window's text for the work that runs.
extern const char *work_text;
void paint_labels(HDC hdc);

// ---- Panes -----------------------------------------------------------------

// Copies directory, a backslash unless it ends in ':' or '\\', and name into
// destination (PATH_ROOM bytes). 1 when the result holds '?' or '*'.
int make_path(const char *directory, const char *name, char *destination);
// Removes the extension of the last component of a path, in place.
void strip_extension(char *name);
// 1 when the drive of path (a drive letter and a colon first) holds
// removable media, as MS-DOS answers it.
int is_removable(const char *path);
// The directory as it fits `width` by `measure` (a width of so many bytes
// of text) into destination (DIR_ROOM bytes): whole, or shortened in the
// middle with "..." so that the drive's root and the last directories stay
// ("C:\...\LAST"); when even the last is too wide, its end after "C:\...".
void shorten_dir(const char *dir, int width, int (*measure)(const char *, int), char *destination);
// 1 when name fits a pane's name; else the user is told, and 0.
int name_fits(const char *name);
// Shows a pane's directory in its directory text, shortened to fit it.
void show_dir(HWND text, const char *dir);
// Switches to the path's drive when it names one, then to the path.
void change_dir(const char *path);
void fill_list(HWND listbox, const char *pattern);
// The pane handlers for a notification of the pane's list box or name field.
void list_dblclick(int code, int side);
void edit_changed(int code, int side);
// Both panes' directories: the current directory.
void start_dirs(void);
// Both panes at the current directory with their default patterns.
void start_panes(void);
// The program started on a host file (a file manager's "Open with"): the
// panes move to its folder and its name goes into the input name field, so
// the file is chosen as if typed. A folder enters it with no name.
void open_with(const char *host_file);
// After work that ended cleanly: the output pane's list is read again with
// pattern, so the new files show, and a line (printf-style, one short line)
// stands in the output directory text's place until the pane is next used.
void report_done(const char *pattern, const char *format, ...);
// The output name field took the focus: a folder typed into it from now on
// keeps the pane's file name (a name without wildcards), as a folder
// double-clicked in its list does.
void output_field_entered(void);
// When the output field holds a folder typed, the pane's kept file name
// takes its place, so the field shows the name Accept uses.
void settle_output_field(void);
// Recomputes file_info through the program's routine and repaints its area.
void update_file_info(void);
// Typing in a name field asks for the check of the chosen file (and the
// report of a name typed too long) when the typing pauses: about half a
// second after the last change, or at once on Tab, Enter or Accept, so that
// a message box never takes the keys typed after it.
void check_when_paused(void);
// Runs that check now when one is waiting.
void check_now(void);
// Selects a field's whole text, so that typing replaces it (as Tab leaves it).
void select_field(HWND control);
// The chunk size a field's text stands for: its leading decimal number,
// 700000 when that is below 1024 or there is none.
int32_t read_chunk_size(const char *text);
