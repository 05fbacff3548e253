// The dialog manager and the message box, written on the public calls of
// win16.h: dialogs made from the programs' templates, run modally with the
// owner disabled; the keyboard of a dialog (Tab, Shift+Tab, Enter for the
// default button, Escape for Cancel); MessageBox as a dialog built on the
// fly. The window manager registers the dialog class; the test driver asks
// what a modal window is.
#pragma once

#include <string>

#include "platform/win/win16.h"

// The class name of every dialog window, message boxes included.
#define DIALOG_CLASS "#32770"

// The procedure of the dialog class: DefDlgProc around the dialog's own.
LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What a modal window is, for the test driver.
struct ModalInfo {
    int message_box;           // 1 for MessageBox
    std::string template_name; // DialogBox's template name
    std::string text;          // a message box's text
    UINT type;                 // a message box's MB_ flags
    HWND owner;
};
// The information of a modal window that DialogBox or MessageBox runs; null
// for any other window.
const ModalInfo *modal_info(HWND hwnd);
