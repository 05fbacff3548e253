// Sorting and searching of ListItems.
#include "platform/win/controls/list_items.h"

#include <algorithm>
#include <strings.h>

int ListItems::add(const std::string &s)
{
    if (!sorted) {
        items.push_back(s);
        return (int)items.size() - 1;
    }
    auto at = std::upper_bound(items.begin(), items.end(), s, [](const std::string &a, const std::string &b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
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
        bool hit = whole ? strcasecmp(s.c_str(), prefix.c_str()) == 0
                         : s.size() >= prefix.size() && strncasecmp(s.c_str(), prefix.c_str(), prefix.size()) == 0;
        if (hit)
            return i;
    }
    return -1;
}
