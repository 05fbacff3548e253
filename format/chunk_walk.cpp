// The chunk walk of piece files, written once for every reader. It hides how
// a chunk's unread data and pad byte are stepped over (read when short, sought
// when long, in steps that never go backwards) and how the end of the file
// ends the walk; what a chunk means is the reader's handler's business.
#include "format/chunk_walk.h"

#include "format/piece.h"
#include "format/stuff.h"

namespace {

// Steps forward over count bytes. A distance past the end of the file is
// fine: the next chunk-header read then finds the end and the walk stops.
int skip_bytes(FILE *input, uint32_t count)
{
    if (count <= 16) {
        // A pad byte or a short tail: reading it keeps the stream's buffer.
        for (uint32_t i = 0; i < count; i++)
            if (std::getc(input) == EOF)
                return 0;
        return 1;
    }
    while (count > 0) {
        uint32_t step = count > 0x7FFFFFFFu ? 0x7FFFFFFFu : count;
        if (fileseek(input, (int32_t)step, SEEK_CUR) != 0)
            return 0;
        count -= step;
    }
    return 1;
}

} // namespace

uint32_t chunk_read(struct walk *w, void *buffer, uint32_t count)
{
    uint32_t left = w->length - w->consumed;
    if (count > left)
        count = left;
    uint32_t got = (uint32_t)std::fread(buffer, 1, count, w->input);
    w->consumed += got;
    return got;
}

int walk_chunks(FILE *input, chunk_handler handler, void *context)
{
    uint8_t header[12];
    if (std::fread(header, 1, 12, input) != 12 || !same_id(header, ID_FORM) ||
        !same_id(header + 8, ID_KRFA))
        return WALK_NOT_PIECE;

    struct walk w = {};
    w.input = input;
    w.remaining = (int32_t)(getlong(header + 4) - 4u);
    while (w.remaining > 0) {
        uint8_t chunk[8];
        if (std::fread(chunk, 1, 8, input) != 8)
            break;
        for (int i = 0; i < 4; i++)
            w.id[i] = chunk[i];
        w.length = getlong(chunk + 4);
        w.consumed = 0;

        int verdict = handler(&w, context);
        if (verdict == CHUNK_FAIL)
            return WALK_FAILED;
        if (verdict == CHUNK_STOP)
            break;
        // The pad byte follows odd data and is not counted in remaining.
        uint32_t skip = w.length - w.consumed;
        if (!skip_bytes(input, skip) || ((w.length & 1) && !skip_bytes(input, 1)))
            break;
        w.remaining = (int32_t)((uint32_t)w.remaining - (w.length + 8u));
    }
    return WALK_DONE;
}
