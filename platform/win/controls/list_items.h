// The strings of a list box, apart from its window: kept in insertion order
// or, for LBS_SORT, in order without regard to case; found by prefix or
// whole, without regard to case, searching on from an index and wrapping
// round as the list box searches. The strings are packed in one block.
#pragma once

#include <string_view>

#include "platform/common/name_block.h"

struct ListItems {
    NameBlock items;
    bool sorted = false;

    // Adds a string where it belongs; answers its index, -1 when there is
    // no room.
    int add(std::string_view s);
    // Inserts at an index (-1: at the end); -1 when the index is out of
    // range or there is no room.
    int insert(int index, std::string_view s);
    // Removes an entry; false when there is none at the index.
    bool remove(int index);
    // The first entry after `start` (-1: from the top) that begins with
    // `prefix` (or equals it, when `whole`), wrapping round; -1 when none.
    int find(int start, std::string_view prefix, bool whole = false) const;
    int count() const { return (int)items.size(); }
};
