// SHA-256 as raw bytes, for the recovery files' digests and checks, from
// OpenSSL's libcrypto (which uses the processor's SHA instructions where it
// has them): begun, fed as the data passes, ended into 32 bytes. Nothing of
// libcrypto shows beyond this header.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t DIGEST_LENGTH = 32;

struct digest {
    void *context; // libcrypto's digest context; null until begun
};

// 1 when the digest is ready to be fed, 0 when libcrypto had no memory.
int digest_begin(struct digest *d);
// Feeds count bytes; 0 when libcrypto failed.
int digest_add(struct digest *d, const void *bytes, size_t count);
// Writes the 32 bytes into out and frees the context; 0 when libcrypto failed.
int digest_end(struct digest *d, uint8_t *out);
// Frees the context without a result; safe on a digest never begun.
void digest_drop(struct digest *d);
// The digest of count bytes at once; 0 when libcrypto failed.
int digest_of(const void *bytes, size_t count, uint8_t *out);
