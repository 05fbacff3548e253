// The transfer buffer: the sizes get_buffers tries, through an allocator hook
// that fails above a given size, and what it leaves in the two globals.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "format/stuff.h"

namespace {

// Swaps the buffer_alloc and buffer_free hooks for versions that record their calls, so the tests
// can see which sizes get_buffers asks for and which block free_buffers gives back. The fixture
// installs them before each test and restores the old ones afterwards. The hooks take no context
// argument, so they share these variables with the tests, which set largest_granted before calling
// get_buffers.
std::vector<uint32_t> attempts;
uint32_t largest_granted; // the hook grants sizes up to this, 0 grants nothing
void *last_granted;
void *last_freed;

// Records the size before deciding, so refused requests show up in attempts too.
void *limited_alloc(uint32_t size)
{
    attempts.push_back(size);
    if (size > largest_granted)
        return nullptr;
    last_granted = std::malloc(size);
    return last_granted;
}

void recording_free(void *block)
{
    last_freed = block;
    std::free(block);
}

class GetBuffers : public ::testing::Test {
protected:
    void SetUp() override
    {
        attempts.clear();
        last_granted = last_freed = nullptr;
        saved_alloc = buffer_alloc;
        saved_free = buffer_free;
        buffer_alloc = limited_alloc;
        buffer_free = recording_free;
    }
    void TearDown() override
    {
        // Must come before the hooks are restored: a block still held came from limited_alloc, so
        // recording_free has to release it.
        free_buffers();
        buffer_alloc = saved_alloc;
        buffer_free = saved_free;
    }
    void *(*saved_alloc)(uint32_t);
    void (*saved_free)(void *);
};

struct buffer_case {
    const char *name;
    uint32_t wanted;
    uint32_t largest_granted;
    std::vector<uint32_t> attempts;
    int result;
    int32_t buffersize; // when result is 1
};

// Requests above 32767 start at 32768, which yields a buffersize of 32767. A refused size is
// halved, rounding down, only while it is above 512: 1025 goes to 512 and stops, but 513 still
// gets a try at 256.
const buffer_case BUFFER_CASES[] = {
    {"joiner's 65536 gets 32768, moves 32767", 65536, 1u << 20, {32768}, 1, 32767},
    {"exactly 32768", 32768, 1u << 20, {32768}, 1, 32767},
    {"32767 is taken as it is", 32767, 1u << 20, {32767}, 1, 32767},
    {"negative counts as very large", 0xFFFFFFFFu, 1u << 20, {32768}, 1, 32767},
    {"one byte", 1, 1u << 20, {1}, 1, 1},
    {"65536 halved down to 512, then gives up", 65536, 0, {32768, 16384, 8192, 4096, 2048, 1024, 512}, 0, 0},
    {"short memory: 65536 settles at 4096", 65536, 4096, {32768, 16384, 8192, 4096}, 1, 4096},
    {"1000 then 500, no smaller", 1000, 0, {1000, 500}, 0, 0},
    {"1000 falls back to 500", 1000, 500, {1000, 500}, 1, 500},
    {"1025 then 512, no smaller", 1025, 0, {1025, 512}, 0, 0},
    {"513 then 256", 513, 0, {513, 256}, 0, 0},
    {"300 is a single attempt", 300, 0, {300}, 0, 0},
    {"512 is a single attempt", 512, 0, {512}, 0, 0},
};

TEST_F(GetBuffers, TriesTheSizesInTurn)
{
    for (const buffer_case &c : BUFFER_CASES) {
        SCOPED_TRACE(c.name);
        attempts.clear();
        largest_granted = c.largest_granted;
        EXPECT_EQ(c.result, get_buffers(c.wanted));
        EXPECT_EQ(c.attempts, attempts);
        if (c.result) {
            EXPECT_EQ(static_cast<uint8_t *>(last_granted), filebuffer);
            EXPECT_EQ(c.buffersize, buffersize);
        } else {
            EXPECT_EQ(nullptr, filebuffer);
        }
        // Runs after refused rows too, when no block is held.
        free_buffers();
    }
}

TEST_F(GetBuffers, FreeGivesTheBlockBackAndClearsBoth)
{
    largest_granted = 1u << 20;
    ASSERT_EQ(1, get_buffers(2000));
    // Kept because free_buffers clears filebuffer; afterwards only the address is compared.
    void *block = filebuffer;
    free_buffers();
    EXPECT_EQ(block, last_freed);
    EXPECT_EQ(nullptr, filebuffer);
    EXPECT_EQ(0, buffersize);
}

} // namespace
