// Editing steps of EditText.
#include "platform/win/controls/edit_text.h"

#include <algorithm>
#include <cctype>

namespace {

char fold_char(char c, int fold)
{
    if (fold > 0)
        return (char)std::toupper((unsigned char)c);
    if (fold < 0)
        return (char)std::tolower((unsigned char)c);
    return c;
}

} // namespace

void EditText::set(const std::string &value)
{
    text = value;
    caret = anchor = 0;
}

bool EditText::type(const std::string &chars, bool *full)
{
    if (full)
        *full = false;
    int start = sel_start(), stop = sel_end();
    int room = limit - ((int)text.size() - (stop - start));
    std::string add;
    for (char c : chars)
        add += fold_char(c, fold);
    if ((int)add.size() > room) {
        add.resize(room > 0 ? (size_t)room : 0);
        if (full)
            *full = true;
    }
    if (add.empty() && start == stop)
        return false;
    text.replace((size_t)start, (size_t)(stop - start), add);
    caret = anchor = start + (int)add.size();
    return true;
}

bool EditText::backspace()
{
    if (has_selection())
        return type("");
    if (caret == 0)
        return false;
    text.erase((size_t)caret - 1, 1);
    caret = anchor = caret - 1;
    return true;
}

bool EditText::del()
{
    if (has_selection())
        return type("");
    if (caret >= (int)text.size())
        return false;
    text.erase((size_t)caret, 1);
    anchor = caret;
    return true;
}

void EditText::left(bool extend)
{
    if (!extend && has_selection())
        caret = sel_start();
    else if (caret > 0)
        caret--;
    if (!extend)
        anchor = caret;
}

void EditText::right(bool extend)
{
    if (!extend && has_selection())
        caret = sel_end();
    else if (caret < (int)text.size())
        caret++;
    if (!extend)
        anchor = caret;
}

void EditText::home(bool extend)
{
    caret = 0;
    if (!extend)
        anchor = caret;
}

void EditText::end(bool extend)
{
    caret = (int)text.size();
    if (!extend)
        anchor = caret;
}

void EditText::select(int start, int stop)
{
    int n = (int)text.size();
    if (stop < 0)
        stop = n;
    anchor = std::clamp(start, 0, n);
    caret = std::clamp(stop, 0, n);
}
