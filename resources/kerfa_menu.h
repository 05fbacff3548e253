// The menu "KerfaMenu" that both window programs carry under the same name:
// one popup "&File" holding "E&xit" (command 3) and the program's own About
// entry (command 4), after a first entry of the program's own when it has
// one, and a choice of the program's own at the end, after a separator,
// when it has one. Each program's table takes kerfa_menu<its About text[,
// its entry, the entry's command[, its choice, the choice's command]]>.
#pragma once

#include "platform/win/resources.h"
#include "platform/win/win16.h"

template <const char *about_text, const char *first_text = nullptr, uint16_t first_command = 0,
          const char *choice_text = nullptr, uint16_t choice_command = 0>
struct kerfa_menu {
    // Without a choice the separator's row ends the popup.
    static constexpr MENUITEMDEF all_items[] = {
        {first_text, first_command, MF_STRING, nullptr},
        {"E&xit", 3, MF_STRING, nullptr},
        {about_text, 4, MF_STRING, nullptr},
        {nullptr, 0, choice_text != nullptr ? (UINT)MF_SEPARATOR : 0u, nullptr},
        {choice_text, choice_command, MF_STRING, nullptr},
        {nullptr, 0, 0, nullptr},
    };
    // Without a first entry the popup begins at Exit.
    static constexpr const MENUITEMDEF *file_items = first_text != nullptr ? all_items : all_items + 1;
    static constexpr MENUITEMDEF bar[] = {
        {"&File", 0, MF_POPUP, file_items},
        {nullptr, 0, 0, nullptr},
    };
    static constexpr MENUDEF menu = {"KERFAMENU", bar};
};
