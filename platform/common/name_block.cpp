// The packed name list. Names are appended to the text in the order they
// come and placed by their offsets, so an insertion moves four bytes a name
// behind it; an erased name's bytes stay until they are the greater part of
// the text, then the text is packed afresh.
#include "platform/common/name_block.h"

#include <algorithm>
#include <cstdint>

void NameBlock::reserve(size_t names, size_t bytes)
{
    starts_.reserve(starts_.size() + names);
    text_.reserve(text_.size() + bytes + names);
}

size_t NameBlock::insert(size_t index, std::string_view name)
{
    if (text_.size() + name.size() >= UINT32_MAX)
        return npos;
    place at = {(uint32_t)text_.size(), (uint32_t)name.size()};
    text_.append(name);
    text_.push_back('\0');
    starts_.insert(starts_.begin() + (std::ptrdiff_t)index, at);
    return index;
}

void NameBlock::erase(size_t index)
{
    dead_ += (*this)[index].size() + 1;
    starts_.erase(starts_.begin() + (std::ptrdiff_t)index);
    if (dead_ * 2 <= text_.size())
        return;
    std::string packed;
    packed.reserve(text_.size() - dead_);
    for (place &at : starts_) {
        std::string_view name(text_.data() + at.start, at.length);
        at.start = (uint32_t)packed.size();
        packed.append(name);
        packed.push_back('\0');
    }
    text_.swap(packed);
    dead_ = 0;
}

void NameBlock::clear()
{
    // The room goes too: a list refilled with a few names keeps no block
    // sized for the thousands it held.
    std::string().swap(text_);
    std::vector<place>().swap(starts_);
    dead_ = 0;
}

void NameBlock::sort(int (*compare)(const char *, const char *))
{
    // The text holds the names in the order they came, so their offsets
    // break ties as a stable sort would, without its buffer.
    const char *text = text_.c_str();
    auto before = [text, compare](const place &a, const place &b) {
        int order = compare(text + a.start, text + b.start);
        return order != 0 ? order < 0 : a.start < b.start;
    };
    // A listing comes in order already: one pass sees it.
    if (!std::is_sorted(starts_.begin(), starts_.end(), before))
        std::sort(starts_.begin(), starts_.end(), before);
}
