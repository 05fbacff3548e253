// The menu "KerfaMenu" that both window programs carry under the same name:
// one popup "&File" holding "E&xit" (command 3) and the program's own About
// entry (command 4). Each program's table takes kerfa_menu<its About text>.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/win16.h"

template <const char *about_text>
struct kerfa_menu {
    static constexpr MENUITEMDEF file_items[] = {
        {"E&xit", 3, MF_STRING, nullptr},
        {about_text, 4, MF_STRING, nullptr},
        {nullptr, 0, 0, nullptr},
    };
    static constexpr MENUITEMDEF bar[] = {
        {"&File", 0, MF_POPUP, file_items},
        {nullptr, 0, 0, nullptr},
    };
    static constexpr MENUDEF menu = {"KERFAMENU", bar};
};
