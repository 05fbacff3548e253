// The one chunk walk that every reader of piece files keeps. It checks the
// FORM header, then hands each chunk to the reader's handler and steps over
// whatever data of it the handler left, and the pad byte after odd data. The
// remaining FORM length is signed 32-bit and pad bytes are not subtracted, so
// the walk stops right after the CHKS chunk of every piece the splitters write.
#pragma once

#include <cstdint>
#include <cstdio>

struct walk {
    FILE *input;
    int32_t remaining;   // FORM length still to walk, signed
    uint8_t id[4];       // the current chunk's id
    uint32_t length;     // the current chunk's length, without its pad byte
    uint32_t consumed;   // bytes of the current chunk's data read so far
};

// What a handler answers for its chunk.
enum chunk_verdict {
    CHUNK_FAIL = 0,  // the piece is unusable; the handler has reported why
    CHUNK_NEXT = 1,  // go on with the next chunk
    CHUNK_STOP = 2,  // the reader has what it wants: end the walk as complete
};
typedef int (*chunk_handler)(struct walk *w, void *context);

// What walk_chunks answers.
enum walk_result {
    WALK_FAILED = 0,     // a handler answered CHUNK_FAIL
    WALK_DONE = 1,       // the FORM was walked to its end (or a handler stopped it)
    WALK_NOT_PIECE = 2,  // no "FORM" ... "KRFA" header in the first 12 bytes
};

// Walks the piece open on input from its start. A chunk header that the end of
// the file cuts short ends the walk as complete: nothing stale is taken as a chunk.
int walk_chunks(FILE *input, chunk_handler handler, void *context);

// Reads up to count bytes of the current chunk's data, never past its length;
// answers the bytes read (fewer at the end of the file).
uint32_t chunk_read(struct walk *w, void *buffer, uint32_t count);
