// The chunk walk of piece files, written once for every reader, with every
// read of a piece. It hides how the piece is read (through the byte path's
// source, in large blocks read ahead of the handlers, so a small piece takes
// one system call and a stored name is stepped over where it lies, and a
// large stretch of data read straight into the reader's memory), how a
// chunk's unread data and pad byte are stepped over (never past the end), how
// a short read is told from a failed one, and how the end of the file ends
// the walk; what a chunk means is the reader's handler's business.
#include "format/chunk_walk.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <sys/uio.h>

#include "format/piece.h"
#include "format/stuff.h"

namespace {

// The block of each thread's outermost walk (the recovery code walks pieces
// in worker threads). A walk started inside a handler (the check of an output
// name against the pieces) takes one from the heap.
thread_local uint8_t ahead_block[WALK_ROOM];
thread_local int ahead_busy = 0;

// Why a fill stopped short of what was asked.
enum fill_end { FILL_HELD = 0, FILL_END_OF_FILE, FILL_ERROR };

// The first read of a piece whose reader named a target: the bytes before
// it into the read-ahead, the target's share into the reader's memory and a
// tail into the read-ahead behind the first, in one system call. 0 when it
// failed (errno); a pipe is left to the plain reads.
int read_scattered(struct walk *w)
{
    uint32_t length = w->target_length;
    w->target_length = 0;
    if (w->target_at >= w->room)
        return 1;
    uint32_t at = (uint32_t)w->target_at;
    uint32_t tail = w->room - at < WALK_TAIL ? w->room - at : WALK_TAIL;
    struct iovec parts[3] = {{w->ahead, at}, {w->target, length}, {w->ahead + at, tail}};
    int64_t got = source_read_parts(w->input, parts, 3, 0);
    if (got < 0)
        return errno == ESPIPE;
    if ((uint64_t)got <= at) {
        w->held = (uint32_t)got;
        return 1;
    }
    w->held = at;
    uint64_t past = (uint64_t)got - at;
    w->target_held = past < length ? (uint32_t)past : length;
    w->tail_held = (uint32_t)(past - w->target_held);
    return 1;
}

// The reader has read part bytes of the target where the first read put
// them: the read-ahead goes on with the tail, when the reader took all of
// the target's share; else whatever follows is read again.
void take_target(struct walk *w, uint32_t part)
{
    uint32_t leftover = w->target_held - part;
    uint32_t tail = leftover == 0 ? w->tail_held : 0;
    w->position += part;
    w->target_held = 0;
    w->tail_held = 0;
    if (tail > 0)
        std::memmove(w->ahead, w->ahead + w->target_at, tail);
    w->ahead_start = w->position;
    w->held = tail;
}

// The target's share and the tail are forgotten: the read-ahead keeps what
// came before the target, and the rest is read again when it is asked for.
void drop_target(struct walk *w)
{
    w->target_held = 0;
    w->tail_held = 0;
}

// Makes the read-ahead hold the bytes from position on, at least need of
// them (need at most room) when the piece has them. Answers how many it
// holds from position; *end says why that is fewer than need.
uint32_t fill(struct walk *w, uint32_t need, int *end)
{
    *end = FILL_HELD;
    uint64_t held_end = w->ahead_start + w->held;
    uint32_t keep = 0;
    if (w->position >= w->ahead_start && w->position < held_end)
        keep = (uint32_t)(held_end - w->position);
    if (keep >= need)
        return keep;
    drop_target(w);
    if (keep > 0 && w->position != w->ahead_start)
        std::memmove(w->ahead, w->ahead + (w->position - w->ahead_start), keep);
    w->ahead_start = w->position;
    w->held = keep;
    if (w->target_length > 0 && w->position == 0 && !read_scattered(w)) {
        *end = FILL_ERROR;
        return w->held;
    }
    while (w->held < need) {
        int64_t got = source_read(w->input, w->ahead + w->held, w->ahead_start + w->held, w->room - w->held);
        if (got <= 0) {
            *end = got == 0 ? FILL_END_OF_FILE : FILL_ERROR;
            break;
        }
        w->held += (uint32_t)got;
    }
    return w->held;
}

// A read fell short of what was asked: the walk's fault says why.
void fall_short(struct walk *w, int end)
{
    w->fault = end == FILL_END_OF_FILE ? WALK_TOO_SHORT : WALK_INPUT_ERROR;
}

// A large stretch read straight into the reader's memory; when it ends the
// chunk, what follows comes into the read-ahead in the same system call (the
// CHKS chunk behind a piece's data). The bytes put into out, 0 at the end,
// -1 on a failure (errno).
int64_t read_direct(struct walk *w, uint8_t *out, uint32_t part, int ends_chunk)
{
    if (ends_chunk) {
        struct iovec parts[2] = {{out, part}, {w->ahead, w->room < WALK_TAIL ? w->room : WALK_TAIL}};
        int64_t got = source_read_parts(w->input, parts, 2, w->position);
        if (got >= 0 || errno != ESPIPE) {
            if (got > (int64_t)part) {
                w->ahead_start = w->position + part;
                w->held = (uint32_t)(got - part);
                got = part;
            }
            return got;
        }
    }
    return source_read(w->input, out, w->position, part);
}

// Every read of a piece: the bytes got, with position and fault kept. What
// the read-ahead holds is copied; a large rest is read straight into buffer.
// ends_chunk: the read goes to the end of the current chunk's data.
uint32_t piece_read(struct walk *w, void *buffer, uint32_t count, int ends_chunk)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint32_t got = 0;
    while (got < count) {
        uint32_t part = count - got;
        if (w->target_held) {
            if (w->position == w->target_at && out + got == w->target && part <= w->target_held) {
                take_target(w, part);
                got += part;
                continue;
            }
            if (w->position + part > w->target_at)
                drop_target(w);
        }
        uint64_t held_end = w->ahead_start + w->held;
        if ((w->position < w->ahead_start || w->position >= held_end) && part >= SINK_DIRECT) {
            int64_t read = read_direct(w, out + got, part, ends_chunk);
            if (read <= 0) {
                fall_short(w, read == 0 ? FILL_END_OF_FILE : FILL_ERROR);
                break;
            }
            w->position += (uint64_t)read;
            got += (uint32_t)read;
            continue;
        }
        int end;
        uint32_t have = fill(w, part < w->room ? part : w->room, &end);
        if (have > part)
            have = part;
        std::memcpy(out + got, w->ahead + (w->position - w->ahead_start), have);
        w->position += have;
        got += have;
        if (end != FILL_HELD) {
            if (got < count)
                fall_short(w, end);
            break;
        }
    }
    return got;
}

// Asks once for the piece's size; UINT64_MAX when it has none (a pipe).
void learn_size(struct walk *w)
{
    if (w->sized)
        return;
    struct stat st;
    w->sized = 1;
    w->size = fstat(w->input->fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : UINT64_MAX;
}

// Steps forward over count bytes: by position where the read-ahead holds
// them or the piece's size says they are there, read where the size is
// unknown (a pipe) or the step is short, never past the end of the piece.
int skip_bytes(struct walk *w, uint32_t count)
{
    if (w->position >= w->ahead_start && w->position + count <= w->ahead_start + w->held) {
        w->position += count;
        return 1;
    }
    // The size is asked for only when it is needed: most pieces have no
    // long step, and a status call per piece shows in sets of many pieces.
    if (count > 16)
        learn_size(w);
    if (count <= 16 || w->size == UINT64_MAX) {
        uint8_t scrap[512];
        while (count > 0) {
            uint32_t step = count < sizeof scrap ? count : (uint32_t)sizeof scrap;
            if (piece_read(w, scrap, step, 0) != step)
                return 0;
            count -= step;
        }
        return 1;
    }
    if (w->position + count > w->size) {
        w->fault = WALK_TOO_SHORT;
        return 0;
    }
    w->position += count;
    return 1;
}

int walk_piece(struct walk *w, const char *form_type, chunk_handler handler, void *context)
{
    uint8_t header[12];
    if (piece_read(w, header, 12, 0) != 12 && w->fault == WALK_INPUT_ERROR)
        return WALK_INPUT_ERROR;
    if (w->position != 12 || !same_id(header, ID_FORM) || !same_id(header + 8, form_type))
        return WALK_NOT_PIECE;

    w->remaining = (int32_t)(getlong(header + 4) - 4u);
    while (w->remaining > 0) {
        uint8_t chunk[8];
        if (piece_read(w, chunk, 8, 0) != 8) {
            if (w->fault == WALK_TOO_SHORT && w->remaining < 8)
                break;
            return w->fault;
        }
        for (int i = 0; i < 4; i++)
            w->id[i] = chunk[i];
        w->length = getlong(chunk + 4);
        w->consumed = 0;

        // A read that fell short ends the walk, whatever the handler made of it.
        int verdict = handler(w, context);
        if (w->fault)
            return w->fault;
        if (verdict == CHUNK_FAIL)
            return WALK_FAILED;
        if (verdict == CHUNK_STOP)
            break;
        if (!skip_bytes(w, w->length - w->consumed))
            return w->fault;
        w->remaining = (int32_t)((uint32_t)w->remaining - (w->length + 8u));
        // The pad byte follows odd data and is not counted in remaining; a
        // last chunk's pad that the end of the file took is the same tolerance.
        if ((w->length & 1) && !skip_bytes(w, 1)) {
            if (w->fault == WALK_TOO_SHORT && w->remaining < 8)
                break;
            return w->fault;
        }
    }
    return WALK_DONE;
}

// Every walk: its block (the outermost walk's own, a nested one's from the
// heap), the target if the reader named one, and the walk of the FORM.
int walk_with(struct byte_source *input, const char *form_type, const struct walk_target *target,
              chunk_handler handler, void *context)
{
    struct walk w = {};
    w.input = input;
    w.room = WALK_ROOM;
    if (target) {
        w.target = target->bytes;
        w.target_at = target->at;
        w.target_length = target->length;
    }
    int outermost = !ahead_busy;
    w.ahead = outermost ? ahead_block : static_cast<uint8_t *>(std::malloc(WALK_ROOM));
    if (!w.ahead) {
        errno = ENOMEM;
        return WALK_INPUT_ERROR;
    }
    if (outermost)
        ahead_busy = 1;
    int walked = walk_piece(&w, form_type, handler, context);
    // The reason of a failed read outlives the clearing up.
    int reason = errno;
    if (outermost)
        ahead_busy = 0;
    else
        std::free(w.ahead);
    errno = reason;
    return walked;
}

} // namespace

uint32_t chunk_read(struct walk *w, void *buffer, uint32_t count)
{
    uint32_t left = w->length - w->consumed;
    if (count > left)
        count = left;
    uint32_t got = piece_read(w, buffer, count, count == left);
    w->consumed += got;
    return got;
}

int walk_chunks(struct byte_source *input, chunk_handler handler, void *context)
{
    return walk_form(input, ID_KRFA, handler, context);
}

int walk_chunks_into(struct byte_source *input, const struct walk_target *target, chunk_handler handler,
                     void *context)
{
    return walk_with(input, ID_KRFA, target, handler, context);
}

int walk_form(struct byte_source *input, const char *form_type, chunk_handler handler, void *context)
{
    return walk_with(input, form_type, nullptr, handler, context);
}
