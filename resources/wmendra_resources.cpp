// The window joiner's resources and module settings: what its resource
// script and module definition held. The menu and the "Error" box are the
// ones both programs share, the menu with the joiner's own Test set and About
// entries and its Keep Time Stamp choice; the
// About box and the icon, a page of three stitched pieces, are the joiner's.
#include "platform/win/resources.h"
#include "platform/win/win16.h"
#include "resources/bad_files_box.h"
#include "resources/kerfa_menu.h"

namespace {

constexpr char about_entry[] = "&About Mendra";
// Test set: command 5, the joiner's own (IDM_TEST_SET); Keep Time Stamp:
// command 6 (IDM_KEEP_TIME), a choice with a check mark.
constexpr char test_entry[] = "&Test set";
constexpr char keep_time_entry[] = "&Keep Time Stamp";
const MENUDEF menus[] = {
    kerfa_menu<about_entry, test_entry, 5, keep_time_entry, 6>::menu,
};

const DLGITEMDEF about_items[] = {
    {"static", "By the kerfa project", -1, SS_CENTER, 26, 5, 89, 8},
    {"static", "Windows Mendra File Application", -1, SS_CENTER, -2, 28, 144, 8},
    {"static", "Version 1.0", -1, SS_CENTER, -1, 44, 144, 8},
    {"button", "OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 52, 59, 32, 14},
    {"static", "ICON_1", -1, SS_ICON, 5, 7, 16, 16},
};

const DLGDEF dialogs[] = {
    {"ABOUTMENDRA", "About", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 22, 28, 142, 79, about_items,
     (int)(sizeof about_items / sizeof about_items[0])},
    bad_files_box,
};

const ICONDEF icons[] = {
    {"ICON_1",
     {
     "................................",
     ".....0000000000000000...........",
     ".....0FFFFFFFFFFFFFF00..........",
     ".....0FEEEEEEEEEEEEE070.........",
     ".....0FEEEEEEEEEEEEE0770........",
     ".....0FEEE888888E88807770.......",
     ".....0FEEEEEEEEEEEEE077770......",
     ".....0FEE88888E888880000000.....",
     ".....0FEEEEEEEEEEEEEEEEEEF0.....",
     ".....0FEE888E888888E88EEEF0.....",
     ".....0FE9EE9EE9EE9EE9EE9EF0.....",
     ".....0F99F99F99F99F99F99FF0.....",
     ".....0FA9AA9AA9AA9AA9AA9AF0.....",
     ".....0FAAAAAAAAAAAAAAAAAAF0.....",
     ".....0FAA88888A888888AAAAF0.....",
     ".....0FAAAAAAAAAAAAAAAAAAF0.....",
     ".....0FAA888A888888A88AAAF0.....",
     ".....0FAAAAAAAAAAAAAAAAAAF0.....",
     ".....0FAA8A888888A8888AAAF0.....",
     ".....0FA9AA9AA9AA9AA9AA9AF0.....",
     ".....0F99F99F99F99F99F99FF0.....",
     ".....0FB9BB9BB9BB9BB9BB9BF0.....",
     ".....0FBBBBBBBBBBBBBBBBBBF0.....",
     ".....0FBB888B888888B88BBBF0.....",
     ".....0FBBBBBBBBBBBBBBBBBBF0.....",
     ".....0FBB8B888888B8888BBBF0.....",
     ".....0FBBBBBBBBBBBBBBBBBBF0.....",
     ".....0FBB888888B888888BBBF0.....",
     ".....0FBBBBBBBBBBBBBBBBBBF0.....",
     ".....0FFFFFFFFFFFFFFFFFFFF0.....",
     ".....0000000000000000000000.....",
     "................................",
     }},
};

} // namespace

const RESOURCETABLE module_resources = {
    "WMENDRA",
    "smendra split files into a big file.",
    1024, // HEAPSIZE
    8192, // STACKSIZE
    // The static data: the panes' buffers, the composed paths, the message
    // text, the run's names and the piece check's INFO buffer, rounded up.
    4096,
    menus,
    (int)(sizeof menus / sizeof menus[0]),
    dialogs,
    (int)(sizeof dialogs / sizeof dialogs[0]),
    icons,
    (int)(sizeof icons / sizeof icons[0]),
};
