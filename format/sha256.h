// The SHA-256 of a stream of data, from OpenSSL's libcrypto (which uses the
// processor's SHA instructions where it has them): begun, fed block by block
// as the data passes, and ended as the 64 lower-case hex digits that
// sha256sum prints. Nothing of libcrypto shows beyond this header.
#pragma once

#include <cstdint>

struct sha256 {
    void *context;  // libcrypto's digest context; null until begun
};

// The digest's bytes.
inline constexpr unsigned SHA256_LENGTH = 32;
// Room for the hex form and its terminating zero.
inline constexpr unsigned SHA256_HEX_ROOM = 65;

// 1 when the digest is ready to be fed, 0 when libcrypto had no memory.
int sha256_begin(struct sha256 *digest);
// Feeds count bytes; 0 when libcrypto failed (then the digest is void).
int sha256_add(struct sha256 *digest, const uint8_t *bytes, uint32_t count);
// Writes the hex form into hex (SHA256_HEX_ROOM bytes) and frees the
// context; 0 when libcrypto failed. Safe on a digest never begun.
int sha256_end(struct sha256 *digest, char *hex);
// Writes the SHA256_LENGTH bytes of the digest into value and frees the
// context; 0 when libcrypto failed.
int sha256_end_bytes(struct sha256 *digest, uint8_t *value);
// The hex form of a digest's bytes (SHA256_HEX_ROOM bytes).
void sha256_hex(const uint8_t *value, char *hex);
// Frees the context without a result (a run that ended early).
void sha256_drop(struct sha256 *digest);
