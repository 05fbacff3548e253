// A model of a Win16 instance's data segment and its local heap: 64 KB
// shared by the module's static data, its stack and the heap, which starts
// at the module's HEAPSIZE and grows, block by block, until the segment is
// full. Blocks are real memory inside one 64 KB array, so a pointer from
// lock() is usable; handles are offsets in the segment, as near pointers
// were. LocalAlloc and its relatives use the heap of the running instance.
#pragma once

#include <cstdint>
#include <memory>

class LocalHeap {
public:
    // Static data, stack and the heap's first size, in bytes.
    LocalHeap(uint16_t static_data_size, uint16_t stack_size, uint16_t heap_size);
    ~LocalHeap();
    LocalHeap(const LocalHeap &) = delete;
    LocalHeap &operator=(const LocalHeap &) = delete;

    // A block of `bytes` (LMEM_ZEROINIT clears it; LMEM_MOVEABLE and
    // LMEM_FIXED are alike here): its handle, 0 when it does not fit.
    uint16_t alloc(uint16_t flags, uint16_t bytes);
    // 0 on success, the handle when it was no block.
    uint16_t free(uint16_t handle);
    void *lock(uint16_t handle);
    uint16_t size(uint16_t handle) const;
    // The handle of a block's address, 0 when it is none.
    uint16_t handle_of(const void *block) const;

    // The heap's present size and the bytes a new block could still get at
    // most, for tests.
    uint32_t heap_size() const;
    uint32_t largest_free() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
