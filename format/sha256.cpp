// SHA-256 through libcrypto's EVP interface, the one that picks the
// processor's SHA instructions; the hex form is sha256sum's.
#include "format/sha256.h"

#include <cstring>

#include <openssl/evp.h>

// Each successful begin needs one sha256_end, sha256_end_bytes or sha256_drop to free the context.
// After a failure the context is null, so later calls answer 0.
int sha256_begin(struct sha256 *digest)
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    digest->context = context;
    if (!context)
        return 0;
    if (EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1) {
        sha256_drop(digest);
        return 0;
    }
    return 1;
}

int sha256_add(struct sha256 *digest, const uint8_t *bytes, uint32_t count)
{
    return digest->context && EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(digest->context), bytes, count) == 1;
}

int sha256_end_bytes(struct sha256 *digest, uint8_t *value)
{
    // Room for libcrypto's largest digest; value is written only after the length proves to be 32.
    unsigned char whole[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    int ended = digest->context &&
                EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(digest->context), whole, &length) == 1 &&
                length == SHA256_LENGTH;
    // Freed on failure too, so a digest can be ended only once.
    sha256_drop(digest);
    if (ended)
        std::memcpy(value, whole, SHA256_LENGTH);
    return ended;
}

void sha256_hex(const uint8_t *value, char *hex)
{
    static const char digits[] = "0123456789abcdef";
    for (unsigned i = 0; i < SHA256_LENGTH; i++) {
        // High half first: byte 0xA7 becomes "a7".
        hex[2 * i] = digits[value[i] >> 4];
        hex[2 * i + 1] = digits[value[i] & 15];
    }
    hex[2 * SHA256_LENGTH] = 0;
}

int sha256_end(struct sha256 *digest, char *hex)
{
    uint8_t value[SHA256_LENGTH];
    // Leaves an empty string if ending fails.
    hex[0] = 0;
    if (!sha256_end_bytes(digest, value))
        return 0;
    sha256_hex(value, hex);
    return 1;
}

void sha256_drop(struct sha256 *digest)
{
    // EVP_MD_CTX_free accepts null, so dropping an ended digest is harmless.
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(digest->context));
    digest->context = nullptr;
}
