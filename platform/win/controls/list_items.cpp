// Sorting and searching of ListItems. Entries are UTF-8: compared byte by
// byte with ASCII letters folded, which orders them by character whatever
// the process's locale, and never folds a byte inside a sequence.
#include "platform/win/controls/list_items.h"

#include <algorithm>

namespace {

int fold(unsigned char c)
{
    // To lower case, as strcasecmp does: '[' of a directory sorts before
    // the letters.
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// strncasecmp on ASCII letters only, over at most n bytes.
int compare(const std::string &a, const std::string &b, size_t n = std::string::npos)
{
    for (size_t i = 0; i < n; i++) {
        int x = i < a.size() ? fold((unsigned char)a[i]) : -1;
        int y = i < b.size() ? fold((unsigned char)b[i]) : -1;
        if (x != y || x < 0)
            return x - y;
    }
    return 0;
}

} // namespace

int ListItems::add(const std::string &s)
{
    if (!sorted) {
        items.push_back(s);
        return (int)items.size() - 1;
    }
    auto at = std::upper_bound(items.begin(), items.end(), s, [](const std::string &a, const std::string &b) {
        return compare(a, b) < 0;
    });
    return (int)(items.insert(at, s) - items.begin());
}

int ListItems::insert(int index, const std::string &s)
{
    if (index < 0) {
        items.push_back(s);
        return (int)items.size() - 1;
    }
    if (index > (int)items.size())
        return -1;
    items.insert(items.begin() + index, s);
    return index;
}

bool ListItems::remove(int index)
{
    if (index < 0 || index >= (int)items.size())
        return false;
    items.erase(items.begin() + index);
    return true;
}

int ListItems::find(int start, const std::string &prefix, bool whole) const
{
    int n = (int)items.size();
    if (n == 0)
        return -1;
    if (start < -1 || start >= n)
        start = -1;
    for (int k = 1; k <= n; k++) {
        int i = (start + k) % n;
        const std::string &s = items[(size_t)i];
        bool hit = whole ? compare(s, prefix) == 0 : compare(s, prefix, prefix.size()) == 0;
        if (hit)
            return i;
    }
    return -1;
}
