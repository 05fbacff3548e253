// The menu "KerfaMenu" that both window programs carry under the same name:
// one popup "&File" holding "E&xit" (command 3), the program's own About
// entry (command 4) and, for a program that has one, a choice of its own
// (command 5) with a separator before it. Each program's table takes
// kerfa_menu<its About text, its choice's text or null>.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/win16.h"

template <const char *about_text, const char *choice_text = nullptr>
struct kerfa_menu {
    // Without a choice the separator's row ends the popup.
    static constexpr MENUITEMDEF file_items[] = {
        {"E&xit", 3, MF_STRING, nullptr},
        {about_text, 4, MF_STRING, nullptr},
        {nullptr, 0, choice_text != nullptr ? (UINT)MF_SEPARATOR : 0u, nullptr},
        {choice_text, choice_text != nullptr ? 5u : 0u, MF_STRING, nullptr},
        {nullptr, 0, 0, nullptr},
    };
    static constexpr MENUITEMDEF bar[] = {
        {"&File", 0, MF_POPUP, file_items},
        {nullptr, 0, 0, nullptr},
    };
    static constexpr MENUDEF menu = {"KERFAMENU", bar};
};
