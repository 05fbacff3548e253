// Sorting and searching of ListItems. Entries are UTF-8: compared byte by
// byte with ASCII letters folded, which orders them by character whatever
// the process's locale, and never folds a byte inside a sequence.
#include "platform/win/controls/list_items.h"

int ListItems::add(std::string_view s)
{
    size_t at = items.size();
    if (sorted) {
        // The first entry that sorts after s: equal entries keep the order they came in.
        // A listing comes in order, so each entry is first tried at the end.
        size_t low = at > 0 && folded_compare(s, items[at - 1]) >= 0 ? at : 0;
        while (low < at) {
            size_t middle = low + (at - low) / 2;
            if (folded_compare(s, items[middle]) < 0)
                at = middle;
            else
                low = middle + 1;
        }
    }
    size_t placed = items.insert(at, s);
    return placed == NameBlock::npos ? -1 : (int)placed;
}

int ListItems::insert(int index, std::string_view s)
{
    if (index > (int)items.size())
        return -1;
    size_t placed = items.insert(index < 0 ? items.size() : (size_t)index, s);
    return placed == NameBlock::npos ? -1 : (int)placed;
}

bool ListItems::remove(int index)
{
    if (index < 0 || index >= (int)items.size())
        return false;
    items.erase((size_t)index);
    return true;
}

int ListItems::find(int start, std::string_view prefix, bool whole) const
{
    int n = (int)items.size();
    if (n == 0)
        return -1;
    if (start < -1 || start >= n)
        start = -1;
    for (int k = 1; k <= n; k++) {
        int i = (start + k) % n;
        std::string_view s = items[(size_t)i];
        bool hit = folded_compare(whole ? s : s.substr(0, prefix.size()), prefix) == 0;
        if (hit)
            return i;
    }
    return -1;
}
