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
