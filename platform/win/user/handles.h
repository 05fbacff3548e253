// The table behind a kind of 16-bit handle (windows, menus): a handle names
// a slot and that slot's generation, and the one look-up answers the object
// only while the slot still holds the object the handle was made for. A
// freed slot moves on to its next generation and waits behind every other
// free slot before it is used again, so a handle repeats only after
// (slots x generations) objects have come and gone.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/win/win16.h"

// Handles are base + (generation << slot_bits | slot), generation from 1, so
// that no handle is ever `base` itself (0 for windows).
template <class T, HANDLE base, int slot_bits, int generation_bits>
class HandleTable {
    static constexpr uint32_t slot_mask = (1u << slot_bits) - 1;
    static constexpr uint32_t last_generation = (1u << generation_bits) - 1;
    static_assert(base + (last_generation << slot_bits | slot_mask) <= 0xFFFF, "handles of 16 bits");

public:
    // Every slot exists from the start, so the look-up is a mask, a shift
    // and one compare.
    T *get(HANDLE h) const
    {
        uint32_t v = (HANDLE)(h - base);
        const Slot &s = slots_[v & slot_mask];
        return h >= base && s.generation == v >> slot_bits ? s.object.get() : nullptr;
    }

    // Takes the object; 0 when every slot is in use.
    HANDLE add(std::unique_ptr<T> object)
    {
        uint32_t slot;
        if (fresh_ <= slot_mask) {
            slot = fresh_++;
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
        uint32_t slot = (HANDLE)(h - base) & slot_mask;
        Slot &s = slots_[slot];
        s.object.reset();
        s.generation = s.generation == last_generation ? 1 : s.generation + 1;
        free_.push_back(slot);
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
        for (uint32_t i = 0; i < fresh_; i++)
            if (slots_[i].object)
                remove(handle_of(i));
    }

private:
    HANDLE handle_of(uint32_t slot) const { return (HANDLE)(base + (slots_[slot].generation << slot_bits | slot)); }

    struct Slot {
        std::unique_ptr<T> object;
        uint32_t generation = 1;
    };
    std::array<Slot, slot_mask + 1> slots_{};
    uint32_t fresh_ = 0; // slots from here on were never used
    std::deque<uint32_t> free_;
};
