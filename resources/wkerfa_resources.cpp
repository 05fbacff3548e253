// The resources and module settings of wkerfa, the window splitter: its
// menu, its About box, the Recovery files box and the "Error" box, and its
// icon, a page being cut in two along a dashed line; with the heap and stack
// sizes of its module.
#include "platform/win/resources.h"
#include "platform/win/win16.h"
#include "resources/bad_files_box.h"
#include "resources/kerfa_menu.h"

namespace {

constexpr char about_entry[] = "&About Kerfa";
// Recovery files: command 5, the splitter's own (IDM_RECOVERY).
constexpr char recovery_entry[] = "&Recovery files...";
const MENUDEF menus[] = {
    kerfa_menu<about_entry, recovery_entry, 5>::menu,
};

const DLGITEMDEF about_items[] = {
    {"static", "By the kerfa project", -1, SS_CENTER, 27, 5, 89, 9},
    {"static", "Windows Kerfa File Application", -1, SS_CENTER, 0, 22, 144, 8},
    {"static", "Version 1.0", -1, SS_CENTER, 0, 34, 144, 8},
    {"button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 53, 59, 32, 14},
    {"static", "ICON_1", -1, SS_ICON, 4, 4, 16, 16},
};

// The count of recovery files, in the edit field 10 (RECOVERY_FIELD).
const DLGITEMDEF recovery_items[] = {
    {"static", "Recovery files to write after the pieces", -1, SS_LEFT, 6, 6, 160, 8},
    {"static", "(0 to 32768; any as many lost pieces", -1, SS_LEFT, 6, 16, 160, 8},
    {"static", "are rebuilt from them):", -1, SS_LEFT, 6, 26, 160, 8},
    {"edit", "", 10, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 38, 50, 12},
    {"button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 58, 40, 14},
    {"button", "Cancel", IDCANCEL, WS_TABSTOP, 90, 58, 40, 14},
};

const DLGDEF dialogs[] = {
    {"ABOUTBOX", "About WKerfa", WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 22, 17, 144, 75, about_items,
     (int)(sizeof about_items / sizeof about_items[0])},
    {"RECOVERYBOX", "Recovery files", WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 22, 17, 172, 80, recovery_items,
     (int)(sizeof recovery_items / sizeof recovery_items[0])},
    bad_files_box,
};

const ICONDEF icons[] = {
    {"ICON_1",
     {
         "................................",
         "........000000000000000.........",
         "........0FFFFFFFFFFFFF07........",
         "........0FFFFFFFFFFFFF077.......",
         "........0FFCCCCCCCCCCF0777......",
         "........0FFFFFFFFFFFFF07777.....",
         "........0FFFFFFFFFFFFF000000....",
         "........0FFCCCCCCCCCCCCCCFF0....",
         "........0FFFFFFFFFFFFFFFFFF0....",
         "........0FFFFFFFFFFFFFFFFFF0....",
         ".444....0FFCCCCCCCCCCCCCCFF0....",
         "4...4...0FFFFFFFFFFFFFFFFFF0....",
         ".4448...0FFFFFFFFFFFFFFFFFF0....",
         ".....8..00800000000000000000....",
         "......8.88......................",
         "99.99.90.99.99.99.99.99.99.99.99",
         "......8.88......................",
         ".....8....80000000000000000000..",
         ".4448.....0FFFFFFFFFFFFFFFFFF0..",
         "4...4.....0FFFFFFFFFFFFFFFFFF0..",
         ".444......0FFCCCCCCCCCCCCCCFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFCCCCCCCCCCCCCCFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFCCCCCCCCCFFFFFFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........0FFFFFFFFFFFFFFFFFF0..",
         "..........00000000000000000000..",
         "................................",
     }},
};

} // namespace

const RESOURCETABLE module_resources = {
    "WKERFA",
    "kerfa big files into small files.",
    1024, // HEAPSIZE
    8192, // STACKSIZE
    // The static data: the panes' buffers, the composed paths, the message
    // text and the run's names, rounded up.
    4096,
    menus,
    (int)(sizeof menus / sizeof menus[0]),
    dialogs,
    (int)(sizeof dialogs / sizeof dialogs[0]),
    icons,
    (int)(sizeof icons / sizeof icons[0]),
};
