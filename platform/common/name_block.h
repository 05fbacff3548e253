// A list of names packed in one block of text with one offset and length per
// name: the store of a directory listing and of a list box's entries. A name
// costs its bytes, a terminating zero and eight bytes of place, and no
// allocation of its own (and no strlen each time it is looked at), so a folder of tens of thousands of pieces lists in a few
// hundred kilobytes instead of a string object (and a heap block) per name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A byte with its ASCII letter, if it is one, in lower case: names compare
// without regard to case by this alone, never folding a byte of a UTF-8
// sequence, whatever the process's locale.
inline int ascii_lower(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

// strcasecmp's order on ASCII letters only: below, at or above zero as a
// sorts before, with or after b; a name sorts before one it begins, and the
// '[' of a directory before the letters.
inline int folded_compare(std::string_view a, std::string_view b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++) {
        int x = ascii_lower((unsigned char)a[i]), y = ascii_lower((unsigned char)b[i]);
        if (x != y)
            return x - y;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

class NameBlock {
public:
    // Room for `names` more names of `bytes` bytes in all, taken at once so
    // that neither store doubles (and holds two copies of itself) as it fills.
    void reserve(size_t names, size_t bytes);
    static constexpr size_t npos = (size_t)-1;
    // Adds a name at an index (at most size()); answers that index, or npos
    // when the text would outgrow the 32-bit offsets.
    size_t insert(size_t index, std::string_view name);
    size_t push_back(std::string_view name) { return insert(starts_.size(), name); }
    void erase(size_t index);
    void clear();
    // Orders the names by `compare` (strcmp's answers); equal names keep
    // the order they were added in. Sorts the offsets in place, without a
    // second list beside them.
    void sort(int (*compare)(const char *, const char *));
    // Puts the names in the order given, the index of each name in turn (a
    // permutation of 0 .. size() - 1); no name's text moves.
    void reorder(const std::vector<uint32_t> &order);

    size_t size() const { return starts_.size(); }
    bool empty() const { return starts_.empty(); }
    // A name, zero-terminated where it ends.
    std::string_view operator[](size_t index) const
    {
        return std::string_view(text_.data() + starts_[index].start, starts_[index].length);
    }
    const char *c_str(size_t index) const { return text_.data() + starts_[index].start; }

private:
    struct place {
        uint32_t start;  // where the name begins in text_
        uint32_t length; // its bytes, less the zero
    };
    std::string text_;          // every name followed by a zero, in the order they came
    std::vector<place> starts_; // each name of the list
    size_t dead_ = 0;           // bytes of text_ that erased names still take
};
