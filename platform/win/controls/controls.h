// The predefined control classes "button", "edit", "listbox" and "static":
// one window procedure each, in a file of its own, written on the public
// calls of win16.h. The window manager registers them as system classes at
// start and keeps for each window one pointer of state, which a control
// sets at WM_CREATE and clears at WM_DESTROY.
#pragma once

#include "platform/win/win16.h"

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT static_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The state pointer of a window (null until set). Kept by the window
// manager because a 32-bit window long cannot hold a pointer.
void *control_state(HWND hwnd);
void set_control_state(HWND hwnd, void *state);

// The dotted frame that shows the focus in a control, every other pixel of
// the rectangle's edge in the colour given.
void focus_frame(HDC hdc, const RECT &r, COLORREF ink);
