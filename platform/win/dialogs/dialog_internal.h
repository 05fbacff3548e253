// What the dialog manager shares with the message box: making a dialog
// window with its procedure, running it modally, and the record of modal
// windows for the test driver.
#pragma once

#include "platform/win/dialogs/dialogs.h"

// A dialog window (not shown yet) whose own procedure is `proc`.
HWND dialog_window(LPCSTR caption, DWORD style, int x, int y, int client_width, int client_height, HWND owner,
                   HINSTANCE instance, FARPROC proc);
// Sends WM_INITDIALOG, sets the focus, shows the dialog and runs it modally
// with the owner disabled until EndDialog; answers EndDialog's result, or
// `on_quit` when WM_QUIT came (which is posted again for the caller).
int dialog_run(HWND dialog, HWND owner, LPARAM init, int on_quit);
void modal_register(HWND dialog, const ModalInfo &info);
