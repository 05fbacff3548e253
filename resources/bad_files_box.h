// The "Error" dialog that both window programs show when Accept meets a name
// with wildcards. Each program puts it in its own resource table, so it is
// kept here once, as a constant the tables copy.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/win16.h"

inline constexpr DLGITEMDEF bad_files_items[] = {
    {"button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 53, 59, 32, 14},
    {"static", "You must specify complete", -1, SS_LEFT, 27, 14, 89, 9},
    {"static", "path names.", -1, SS_LEFT, 51, 28, 42, 9},
};

inline constexpr DLGDEF bad_files_box = {
    "BADFILESBOX", "Error", WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 19, 27, 144, 75,
    bad_files_items, (int)(sizeof bad_files_items / sizeof bad_files_items[0]),
};
