// The controls' selections on the display, or in the process while no
// display is open.
#include "platform/win/user/selections.h"

#include "platform/win/user/user_internal.h"

namespace {

std::string kept[2];

} // namespace

void selection_put(display::Selection which, std::string_view text)
{
    if (display::Display *d = the_display())
        d->set_selection(which, std::string(text));
    else
        kept[(int)which] = text;
}

std::string selection_text(display::Selection which)
{
    std::string text;
    if (display::Display *d = the_display())
        d->get_selection(which, &text);
    else
        text = kept[(int)which];
    return text;
}
