// GF(2^16) as pairs of GF(2^8) coefficients: products and inverses reduce
// x^2 to x + GF16_BETA, the byte products come from ISA-L's gf_mul.
#include "recovery/gf16.h"

#include <isa-l/erasure_code.h>

uint16_t gf16_mul(uint16_t a, uint16_t b)
{
    uint8_t a1 = (uint8_t)(a >> 8), a0 = (uint8_t)a, b1 = (uint8_t)(b >> 8), b0 = (uint8_t)b;
    uint8_t top = gf_mul(a1, b1);
    uint8_t high = (uint8_t)(top ^ gf_mul(a1, b0) ^ gf_mul(a0, b1));
    uint8_t low = (uint8_t)(gf_mul(top, GF16_BETA) ^ gf_mul(a0, b0));
    return (uint16_t)(high << 8 | low);
}

uint16_t gf16_inv(uint16_t a)
{
    // a times its conjugate a1 x + (a0 + a1) is the norm a0^2 + a0 a1 +
    // beta a1^2, an element of GF(2^8), non-zero for every non-zero a.
    uint8_t a1 = (uint8_t)(a >> 8), a0 = (uint8_t)a;
    if (a == 0)
        return 0;
    uint8_t norm = (uint8_t)(gf_mul(a0, a0) ^ gf_mul(a0, a1) ^ gf_mul(GF16_BETA, gf_mul(a1, a1)));
    uint8_t scale = gf_inv(norm);
    return (uint16_t)(gf_mul(a1, scale) << 8 | gf_mul((uint8_t)(a0 ^ a1), scale));
}

void gf16_matrix(uint16_t c, uint8_t m[4])
{
    uint8_t c1 = (uint8_t)(c >> 8), c0 = (uint8_t)c;
    m[0] = (uint8_t)(c1 ^ c0);
    m[1] = c1;
    m[2] = gf_mul(c1, GF16_BETA);
    m[3] = c0;
}
