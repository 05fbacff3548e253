// The shell's modal dialogs: the About box and the "Error" box that Accept
// shows for names with wildcards, both closed by OK. Their templates are the
// program's resources; this file holds only their procedures and how they run.
#include "win/shell/shell.h"

namespace {

// Both dialogs only wait for OK or Cancel.
BOOL close_on_ok(HWND hDlg, UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(hDlg, 1);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

} // namespace

BOOL PASCAL ABOUT(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    return close_on_ok(hDlg, message, wParam);
}

BOOL PASCAL BADFILES(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    return close_on_ok(hDlg, message, wParam);
}

void run_dialog(const char *name, WINDOWPROC procedure)
{
    FARPROC thunk = MakeProcInstance(procedure, instance);
    DialogBox(instance, name, main_window, thunk);
    FreeProcInstance(thunk);
}
