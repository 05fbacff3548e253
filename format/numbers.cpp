// Big-endian 32-bit numbers in byte buffers, and the data checksum: the sum of
// the bytes as unsigned values, modulo 2^32.
#include "format/stuff.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint32_t getlong(const uint8_t *bytes)
{
    return (uint32_t)bytes[0] << 24 | (uint32_t)bytes[1] << 16 | (uint32_t)bytes[2] << 8 | bytes[3];
}

void putlong(uint8_t *bytes, uint32_t value)
{
    bytes[0] = (uint8_t)(value >> 24);
    bytes[1] = (uint8_t)(value >> 16);
    bytes[2] = (uint8_t)(value >> 8);
    bytes[3] = (uint8_t)value;
}

uint32_t sumof(const uint8_t *bytes, uint32_t count)
{
    // Summed wider and cut to 32 bits at the end: the same value modulo 2^32.
    uint64_t sum = 0;
    uint32_t i = 0;
#if defined(__SSE2__)
    // psadbw adds 8 bytes at a time against zero, so the loop runs at memory
    // speed. The bound is count - i: i + 64 would wrap for counts near 2^32.
    const __m128i zero = _mm_setzero_si128();
    __m128i wide = _mm_setzero_si128();
    for (; count - i >= 64; i += 64) {
        __m128i a, b, c, d;
        std::memcpy(&a, bytes + i, 16);
        std::memcpy(&b, bytes + i + 16, 16);
        std::memcpy(&c, bytes + i + 32, 16);
        std::memcpy(&d, bytes + i + 48, 16);
        wide = _mm_add_epi64(wide, _mm_sad_epu8(a, zero));
        wide = _mm_add_epi64(wide, _mm_sad_epu8(b, zero));
        wide = _mm_add_epi64(wide, _mm_sad_epu8(c, zero));
        wide = _mm_add_epi64(wide, _mm_sad_epu8(d, zero));
    }
    uint64_t halves[2];
    std::memcpy(halves, &wide, sizeof halves);
    sum = halves[0] + halves[1];
#endif
    for (; i < count; i++)
        sum += bytes[i];
    return (uint32_t)sum;
}
