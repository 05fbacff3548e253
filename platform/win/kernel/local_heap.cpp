// The data segment model: a 64 KB array laid out as Win16 laid out an
// instance's automatic data segment, a 16-byte reserved header, the static
// data, the stack, then the local heap with its own header. Blocks are
// found first-fit and carry a 4-byte arena header; sizes round up to 4.
#include "platform/win/kernel/local_heap.h"

#include <cstring>
#include <map>

namespace {

constexpr uint32_t segment_size = 65536;
constexpr uint32_t reserved_header = 16;
constexpr uint32_t heap_header = 32;
constexpr uint32_t arena_header = 4;
constexpr uint16_t zero_init = 0x0040;

} // namespace

struct LocalHeap::Impl {
    std::unique_ptr<uint8_t[]> segment{new uint8_t[segment_size]()};
    uint32_t heap_start = 0; // first byte a block's arena may use
    uint32_t heap_end = 0;   // the heap's present end; grows up to segment_size
    std::map<uint32_t, uint32_t> blocks; // arena offset -> arena bytes (header included)

    // The first arena offset at or after `from` where `bytes` fit below `limit`.
    uint32_t find_gap(uint32_t bytes) const
    {
        uint32_t at = heap_start;
        for (const auto &[offset, length] : blocks) {
            if (offset - at >= bytes)
                return at;
            at = offset + length;
        }
        return segment_size - at >= bytes ? at : 0;
    }
};

LocalHeap::LocalHeap(uint16_t static_data_size, uint16_t stack_size, uint16_t heap_size) : impl_(new Impl)
{
    uint32_t start = reserved_header + static_data_size + stack_size + heap_header;
    if (start > segment_size)
        start = segment_size;
    impl_->heap_start = start;
    uint32_t end = start + heap_size;
    impl_->heap_end = end > segment_size ? segment_size : end;
}

LocalHeap::~LocalHeap() = default;

uint16_t LocalHeap::alloc(uint16_t flags, uint16_t bytes)
{
    if (bytes == 0)
        return 0;
    uint32_t arena = arena_header + ((uint32_t(bytes) + 3) & ~3u);
    uint32_t at = impl_->find_gap(arena);
    if (at == 0 || at + arena > segment_size)
        return 0;
    impl_->blocks[at] = arena;
    if (at + arena > impl_->heap_end)
        impl_->heap_end = at + arena;
    uint32_t data = at + arena_header;
    uint8_t *p = impl_->segment.get() + data;
    if (flags & zero_init)
        std::memset(p, 0, arena - arena_header);
    std::memcpy(impl_->segment.get() + at, &bytes, sizeof bytes);
    return (uint16_t)data;
}

uint16_t LocalHeap::free(uint16_t handle)
{
    auto it = impl_->blocks.find(uint32_t(handle) - arena_header);
    if (handle < arena_header || it == impl_->blocks.end())
        return handle;
    impl_->blocks.erase(it);
    return 0;
}

void *LocalHeap::lock(uint16_t handle)
{
    if (handle < arena_header || !impl_->blocks.count(uint32_t(handle) - arena_header))
        return nullptr;
    return impl_->segment.get() + handle;
}

uint16_t LocalHeap::size(uint16_t handle) const
{
    if (handle < arena_header || !impl_->blocks.count(uint32_t(handle) - arena_header))
        return 0;
    uint16_t bytes;
    std::memcpy(&bytes, impl_->segment.get() + handle - arena_header, sizeof bytes);
    return bytes;
}

uint16_t LocalHeap::handle_of(const void *block) const
{
    const uint8_t *p = static_cast<const uint8_t *>(block);
    const uint8_t *base = impl_->segment.get();
    if (p < base + arena_header || p >= base + segment_size)
        return 0;
    uint32_t offset = uint32_t(p - base);
    return impl_->blocks.count(offset - arena_header) ? (uint16_t)offset : 0;
}

uint32_t LocalHeap::heap_size() const
{
    return impl_->heap_end - impl_->heap_start;
}

uint32_t LocalHeap::largest_free() const
{
    uint32_t best = 0, at = impl_->heap_start;
    for (const auto &[offset, length] : impl_->blocks) {
        if (offset - at > best)
            best = offset - at;
        at = offset + length;
    }
    if (segment_size - at > best)
        best = segment_size - at;
    return best > arena_header ? best - arena_header : 0;
}
