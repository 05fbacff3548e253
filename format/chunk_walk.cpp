// The chunk walk of piece files, written once for every reader, with every
// read of a piece. It hides how a chunk's unread data and pad byte are
// stepped over (read when short, sought when long, never past the end), how a
// short read is told from a failed one, and how the end of the file ends the
// walk; what a chunk means is the reader's handler's business.
#include "format/chunk_walk.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

#include "format/piece.h"
#include "format/stuff.h"

namespace {

// Every read of a piece: the bytes got, with position and fault kept. A
// short read is the end of the file unless the stream's error flag is set.
uint32_t piece_read(struct walk *w, void *buffer, uint32_t count)
{
    uint32_t want = count;
    int seam = w->position + count > w->fault_at;
    if (seam)
        want = w->position < w->fault_at ? (uint32_t)(w->fault_at - w->position) : 0;
    uint32_t got = (uint32_t)std::fread(buffer, 1, want, w->input);
    w->position += got;
    if (got < count) {
        if (seam && got == want) {
            errno = EIO;
            w->fault = WALK_INPUT_ERROR;
        } else {
            w->fault = std::ferror(w->input) ? WALK_INPUT_ERROR : WALK_TOO_SHORT;
        }
    }
    return got;
}

// Steps forward over count bytes: read when few (that keeps the stream's
// buffer), sought when many, never past the end of the piece.
int skip_bytes(struct walk *w, uint32_t count)
{
    // The size is asked for only when it is needed: most pieces have no
    // long step, and a status call per piece shows in sets of many pieces.
    if (count > 16 && !w->sized) {
        struct stat st;
        w->sized = 1;
        w->size = fstat(fileno(w->input), &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : UINT64_MAX;
    }
    if (count <= 16 || w->size == UINT64_MAX) {
        uint8_t scrap[16];
        while (count > 0) {
            uint32_t step = count < sizeof scrap ? count : (uint32_t)sizeof scrap;
            if (piece_read(w, scrap, step) != step)
                return 0;
            count -= step;
        }
        return 1;
    }
    if (w->position + count > w->size) {
        w->fault = WALK_TOO_SHORT;
        return 0;
    }
    if (fseeko(w->input, (off_t)(w->position + count), SEEK_SET) != 0) {
        w->fault = WALK_INPUT_ERROR;
        return 0;
    }
    w->position += count;
    return 1;
}

uint64_t seam_offset(void)
{
    const char *text = std::getenv(READ_ERROR_SEAM);
    return text ? std::strtoull(text, nullptr, 10) : UINT64_MAX;
}

} // namespace

uint32_t chunk_read(struct walk *w, void *buffer, uint32_t count)
{
    uint32_t left = w->length - w->consumed;
    if (count > left)
        count = left;
    uint32_t got = piece_read(w, buffer, count);
    w->consumed += got;
    return got;
}

int walk_chunks(FILE *input, chunk_handler handler, void *context)
{
    struct walk w = {};
    w.input = input;
    w.fault_at = seam_offset();

    uint8_t header[12];
    if (piece_read(&w, header, 12) != 12 && w.fault == WALK_INPUT_ERROR)
        return WALK_INPUT_ERROR;
    if (w.position != 12 || !same_id(header, ID_FORM) || !same_id(header + 8, ID_KRFA))
        return WALK_NOT_PIECE;

    w.remaining = (int32_t)(getlong(header + 4) - 4u);
    while (w.remaining > 0) {
        uint8_t chunk[8];
        if (piece_read(&w, chunk, 8) != 8) {
            if (w.fault == WALK_TOO_SHORT && w.remaining < 8)
                break;
            return w.fault;
        }
        for (int i = 0; i < 4; i++)
            w.id[i] = chunk[i];
        w.length = getlong(chunk + 4);
        w.consumed = 0;

        // A read that fell short ends the walk, whatever the handler made of it.
        int verdict = handler(&w, context);
        if (w.fault)
            return w.fault;
        if (verdict == CHUNK_FAIL)
            return WALK_FAILED;
        if (verdict == CHUNK_STOP)
            break;
        if (!skip_bytes(&w, w.length - w.consumed))
            return w.fault;
        w.remaining = (int32_t)((uint32_t)w.remaining - (w.length + 8u));
        // The pad byte follows odd data and is not counted in remaining; a
        // last chunk's pad that the end of the file took is the same tolerance.
        if ((w.length & 1) && !skip_bytes(&w, 1)) {
            if (w.fault == WALK_TOO_SHORT && w.remaining < 8)
                break;
            return w.fault;
        }
    }
    return WALK_DONE;
}
