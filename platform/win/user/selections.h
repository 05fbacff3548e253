// The text selections as the controls see them: CLIPBOARD for WM_COPY,
// WM_CUT and WM_PASTE, PRIMARY for the text last selected in a field and
// the middle button's paste. The display shares them with the desktop.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/display/display.h"

void selection_put(display::Selection which, std::string_view text);
// Empty when the selection holds no text.
std::string selection_text(display::Selection which);
