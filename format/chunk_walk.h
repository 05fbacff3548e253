// The one chunk walk that every reader of piece files keeps, and the one
// place where they read a piece. It checks the FORM header, then hands each
// chunk to the reader's handler and steps over whatever data of it the
// handler left, and the pad byte after odd data. The remaining FORM length is
// signed 32-bit and pad bytes are not subtracted, so the walk stops right
// after the CHKS chunk of every piece the splitters write.
#pragma once

#include <cstdint>

#include "format/byte_io.h"

struct walk {
    struct byte_source *input;
    int32_t remaining;   // FORM length still to walk, signed
    uint8_t id[4];       // the current chunk's id
    uint32_t length;     // the current chunk's length, without its pad byte
    uint32_t consumed;   // bytes of the current chunk's data read so far
    uint64_t position;   // bytes of the piece read or stepped over
    int sized;           // size has been asked for
    uint64_t size;       // the piece's size; UINT64_MAX when it has none
    int fault;           // 0, WALK_TOO_SHORT or WALK_INPUT_ERROR once a read fell short

    // The walk's own: the bytes of the piece read ahead of the handlers.
    uint8_t *ahead;      // room bytes holding the piece from ahead_start
    uint32_t room;
    uint32_t held;       // bytes of ahead that hold data
    uint64_t ahead_start;

    // The stretch the reader asked to get straight into its memory
    // (walk_chunks_into): while target_held is not 0, the first read put
    // target_held bytes of the piece from target_at into target, and the
    // tail_held bytes after them at ahead + target_at, behind what ahead
    // holds.
    uint8_t *target;
    uint64_t target_at;
    uint32_t target_length;
    uint32_t target_held;
    uint32_t tail_held;
};

// Where a reader expects a stretch of the piece, and the memory it will read
// it into with one chunk_read: the piece's first read then puts it there at
// once, with what comes before and a little after in the walk's own block.
// A guess that is wrong costs only a copy or a read more.
struct walk_target {
    uint8_t *bytes;
    uint64_t at;
    uint32_t length;
};

// What a handler answers for its chunk.
enum chunk_verdict {
    CHUNK_FAIL = 0,  // the piece is unusable; the handler has reported why,
                     // unless a short chunk_read set fault, which says it
    CHUNK_NEXT = 1,  // go on with the next chunk
    CHUNK_STOP = 2,  // the reader has what it wants: end the walk as complete
};
typedef int (*chunk_handler)(struct walk *w, void *context);

// What walk_chunks answers.
enum walk_result {
    WALK_FAILED = 0,       // a handler answered CHUNK_FAIL
    WALK_DONE = 1,         // the FORM was walked to its end (or a handler stopped it)
    WALK_NOT_PIECE = 2,    // no "FORM" ... "KRFA" header in the first 12 bytes
    WALK_TOO_SHORT = 3,    // the end of the file cut a header, data or a step short
    WALK_INPUT_ERROR = 4,  // a read failed; errno holds the system's reason
};

// Walks the piece open on input from its start. Where fewer than 8 bytes of
// the FORM length remain, the end of the file ends the walk as complete:
// writers that count pad bytes in the FORM length end there.
int walk_chunks(struct byte_source *input, chunk_handler handler, void *context);
// The same walk with a stretch read straight into the reader's memory.
int walk_chunks_into(struct byte_source *input, const struct walk_target *target, chunk_handler handler,
                     void *context);
// The same walk over a FORM of another form type (a recovery file's):
// WALK_NOT_PIECE when the first 12 bytes are not "FORM" ... form_type.
int walk_form(struct byte_source *input, const char *form_type, chunk_handler handler, void *context);

// Reads up to count bytes of the current chunk's data, never past its length,
// into the caller's memory (a large read goes straight there); answers the
// bytes read. Fewer than asked set fault.
uint32_t chunk_read(struct walk *w, void *buffer, uint32_t count);
