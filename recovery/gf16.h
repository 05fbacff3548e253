// Arithmetic in the field of 2^16 elements that the erasure code works in,
// built as the degree-2 extension of ISA-L's field of 2^8 elements:
// GF(2^8)[x] / (x^2 + x + 32). An element is held as one 16-bit value, its
// high byte the coefficient of x and its low byte the constant, so that a
// stream of symbols is two byte planes and multiplying a plane pair by an
// element is a 2 x 2 matrix over GF(2^8), which ISA-L's routines apply.
#pragma once

#include <cstdint>

// The constant of the defining polynomial: x^2 + x + 32 has no root in
// ISA-L's GF(2^8) (polynomial 0x11D), so the quotient is a field.
inline constexpr uint8_t GF16_BETA = 32;

// Sum (and difference) of two elements.
inline uint16_t gf16_add(uint16_t a, uint16_t b)
{
    return (uint16_t)(a ^ b);
}
uint16_t gf16_mul(uint16_t a, uint16_t b);
// The inverse of a non-zero element; 0 for 0.
uint16_t gf16_inv(uint16_t a);

// The 2 x 2 matrix over GF(2^8) that multiplies a symbol, held as its high
// and low byte, by c: out_high = m[0] high + m[1] low, out_low = m[2] high +
// m[3] low.
void gf16_matrix(uint16_t c, uint8_t m[4]);
