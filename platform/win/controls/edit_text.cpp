// Editing steps of EditText. Positions are byte offsets that always fall
// on a character boundary of the UTF-8 text.
#include "platform/win/controls/edit_text.h"

#include <algorithm>

#include "platform/win/kernel/utf8.h"

namespace {

// Folds ASCII letters only: the DOS layer matches names without regard to
// case, and an upper-cased é (or any other letter) would name another file.
char fold_char(char c, int fold)
{
    if (fold > 0 && c >= 'a' && c <= 'z')
        return (char)(c - 'a' + 'A');
    if (fold < 0 && c >= 'A' && c <= 'Z')
        return (char)(c - 'A' + 'a');
    return c;
}

} // namespace

void EditText::set(const std::string &value)
{
    // Taken as given, neither folded nor cut to the limit.
    text = value;
    caret = anchor = 0;
}

bool EditText::type(const std::string &chars, bool *full)
{
    if (full)
        *full = false;
    int start = sel_start(), stop = sel_end();
    // Bytes free once the selection is gone: limit 10, text 9 and 3 selected leave 4. It is
    // negative when set() stored more than the limit.
    int room = limit - ((int)text.size() - (stop - start));
    std::string add;
    for (char c : chars)
        add += fold_char(c, fold);
    if ((int)add.size() > room) {
        // Cuts at a character boundary: of "abcé", 5 bytes, a room of 4 takes only "abc".
        add.resize(utf8::floor(add, room > 0 ? (size_t)room : 0));
        if (full)
            *full = true;
    }
    // An empty text over a selection is still a change: it deletes the selection, which is how
    // backspace() and del() do it.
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
    int before = (int)utf8::prev(text, (size_t)caret);
    text.erase((size_t)before, (size_t)(caret - before));
    caret = anchor = before;
    return true;
}

bool EditText::del()
{
    if (has_selection())
        return type("");
    if (caret >= (int)text.size())
        return false;
    text.erase((size_t)caret, utf8::next(text, (size_t)caret) - (size_t)caret);
    anchor = caret;
    return true;
}

void EditText::left(bool extend)
{
    // Without extend, a selection collapses to its left end and the caret takes no further step: 3
    // to 7 leaves it at 3. right() does the same towards 7.
    if (!extend && has_selection())
        caret = sel_start();
    else
        caret = (int)utf8::prev(text, (size_t)caret);
    if (!extend)
        anchor = caret;
}

void EditText::right(bool extend)
{
    if (!extend && has_selection())
        caret = sel_end();
    else
        caret = (int)utf8::next(text, (size_t)caret);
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
    // The two may come in either order; a stop before the start puts the caret in front of the
    // anchor. An offset inside a character moves back to its first byte.
    anchor = (int)utf8::floor(text, (size_t)std::clamp(start, 0, n));
    caret = (int)utf8::floor(text, (size_t)std::clamp(stop, 0, n));
}
