// SHA-256 through libcrypto's EVP interface, which picks the processor's
// SHA instructions where they are.
#include "format/digest.h"

#include <openssl/evp.h>

// Begin, add and end share one context pointer, and null marks a digest that failed to begin or
// has ended, on which adding and ending answer 0.
int digest_begin(struct digest *d)
{
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    if (!context || !EVP_DigestInit_ex(context, EVP_sha256(), nullptr)) {
        // Freeing null does nothing, so both failures can share this path.
        EVP_MD_CTX_free(context);
        d->context = nullptr;
        return 0;
    }
    d->context = context;
    return 1;
}

int digest_add(struct digest *d, const void *bytes, size_t count)
{
    return d->context && EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(d->context), bytes, count);
}

int digest_end(struct digest *d, uint8_t *out)
{
    unsigned length = 0;
    int done = d->context && EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(d->context), out, &length) &&
               length == DIGEST_LENGTH;
    // Runs even after a failed final step, so the caller has nothing left to free.
    digest_drop(d);
    return done;
}

void digest_drop(struct digest *d)
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(d->context));
    d->context = nullptr;
}

int digest_of(const void *bytes, size_t count, uint8_t *out)
{
    struct digest d;
    if (!digest_begin(&d))
        return 0;
    int fed = digest_add(&d, bytes, count);
    // digest_end stands first because testing fed first would skip it after a failed feed and leak
    // the context.
    return digest_end(&d, out) && fed;
}
