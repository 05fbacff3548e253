// The data segment model: what fits, what does not, and that blocks are
// real, zeroed memory found again from their addresses.
#include <cstring>

#include <gtest/gtest.h>

#include "platform/win/kernel/local_heap.h"

namespace {

constexpr uint16_t zero_init = 0x0040;

TEST(LocalHeap, RequestsFailWhereTheSegmentIsFull)
{
    struct Case {
        uint16_t data, stack;
        uint16_t request;
        bool fits;
    };
    // 64 KB less 16 reserved, the static data, the stack, 32 bytes of heap
    // header and 4 bytes of arena header is the largest block.
    const Case cases[] = {
        {4096, 8192, 32768, true},
        {4096, 8192, 53196, true},
        {4096, 8192, 53197, false},
        {30000, 8192, 32768, false},
        {30000, 8192, 16384, true},
        {0, 8192, 65535, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.data) + "+" + std::to_string(c.request));
        LocalHeap heap(c.data, c.stack, 1024);
        EXPECT_EQ(heap.alloc(0, c.request) != 0, c.fits);
    }
}

TEST(LocalHeap, BlocksShareTheSegment)
{
    LocalHeap heap(4096, 8192, 1024);
    EXPECT_EQ(heap.heap_size(), 1024u);
    uint16_t a = heap.alloc(0, 32768);
    ASSERT_NE(a, 0);
    EXPECT_GT(heap.heap_size(), 32768u); // grew past its first size
    // What is left cannot hold a second buffer of that size, only half of it.
    EXPECT_EQ(heap.alloc(0, 32768), 0);
    uint16_t b = heap.alloc(zero_init, 16384);
    ASSERT_NE(b, 0);
    EXPECT_EQ(heap.size(b), 16384);
    EXPECT_EQ(heap.free(a), 0);
    EXPECT_EQ(heap.free(a), a); // freeing twice fails
    EXPECT_NE(heap.alloc(0, 32768), 0);
}

TEST(LocalHeap, BlocksAreRealZeroedMemory)
{
    LocalHeap heap(100, 8192, 1024);
    uint16_t h = heap.alloc(0, 10);
    char *p = static_cast<char *>(heap.lock(h));
    ASSERT_NE(p, nullptr);
    std::memset(p, 'x', 10);
    EXPECT_EQ(heap.handle_of(p), h);
    EXPECT_EQ(heap.handle_of(p + 1), 0);
    heap.free(h);
    EXPECT_EQ(heap.lock(h), nullptr);
    uint16_t z = heap.alloc(zero_init, 10);
    const char *q = static_cast<const char *>(heap.lock(z));
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(q[i], 0);
    EXPECT_EQ(heap.alloc(0, 0), 0);
}

} // namespace
