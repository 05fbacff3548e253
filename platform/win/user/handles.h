// The table behind a kind of 16-bit handle (windows, menus): a handle names
// a slot and that slot's generation, and the one look-up answers the object
// only while the slot still holds the object the handle was made for. A
// freed slot moves on to its next generation and waits behind every other
// free slot before it is used again, so a handle repeats only after
// (slots x generations) objects have come and gone.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/win/win16.h"

template <class T>
class HandleTable {
public:
    // Handles are base + (generation << slot_bits | slot), generation from
    // 1, so that no handle is ever `base` itself (0 for windows).
    HandleTable(HANDLE base, int slot_bits, int generation_bits)
        : base_(base), slot_bits_(slot_bits), slot_mask_((1u << slot_bits) - 1),
          last_generation_((1u << generation_bits) - 1)
    {
    }

    T *get(HANDLE h) const
    {
        uint32_t v = (uint32_t)(HANDLE)(h - base_);
        uint32_t slot = v & slot_mask_, generation = v >> slot_bits_;
        if (h < base_ || slot >= slots_.size())
            return nullptr;
        const Slot &s = slots_[slot];
        return s.generation == generation ? s.object.get() : nullptr;
    }

    // Takes the object; 0 when every slot is in use.
    HANDLE add(std::unique_ptr<T> object)
    {
        uint32_t slot;
        if (slots_.size() <= slot_mask_) {
            slot = (uint32_t)slots_.size();
            slots_.emplace_back();
        } else if (!free_.empty()) {
            slot = free_.front();
            free_.pop_front();
        } else {
            return 0;
        }
        slots_[slot].object = std::move(object);
        return handle_of(slot);
    }

    // Frees the object; its handle fails every look-up from now on.
    void remove(HANDLE h)
    {
        if (!get(h))
            return;
        Slot &s = slots_[(HANDLE)(h - base_) & slot_mask_];
        s.object.reset();
        s.generation = s.generation == last_generation_ ? 1 : s.generation + 1;
        free_.push_back((HANDLE)(h - base_) & slot_mask_);
    }

    // Calls f with every live object, in slot order.
    template <class F>
    void each(F f) const
    {
        for (const Slot &s : slots_)
            if (s.object)
                f(s.object.get());
    }

    // Frees every object. The slots keep counting their generations, so
    // that a handle kept from before (a test's, a module's static) still
    // fails.
    void clear()
    {
        for (size_t i = 0; i < slots_.size(); i++)
            if (slots_[i].object)
                remove(handle_of((uint32_t)i));
    }

private:
    HANDLE handle_of(uint32_t slot) const { return (HANDLE)(base_ + (slots_[slot].generation << slot_bits_ | slot)); }

    struct Slot {
        std::unique_ptr<T> object;
        uint32_t generation = 1;
    };
    HANDLE base_;
    int slot_bits_;
    uint32_t slot_mask_;
    uint32_t last_generation_;
    std::vector<Slot> slots_;
    std::deque<uint32_t> free_;
};
