// The chunk walk of piece files, written once for every reader, with every
// read of a piece. It hides how the piece is read (by position, in large
// blocks read ahead of the handlers, so a small piece takes one system call
// and a stored name is stepped over where it lies), how a chunk's unread data
// and pad byte are stepped over (never past the end), how a short read is told
// from a failed one, and how the end of the file ends the walk; what a chunk
// means is the reader's handler's business.
#include "format/chunk_walk.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "format/piece.h"
#include "format/stuff.h"

namespace {

// The read-ahead of a walk: large enough that the data of a piece crosses the
// system boundary in few calls; larger blocks gain nothing. The first read of
// a piece takes its header, and the whole of a small piece.
constexpr uint32_t AHEAD_ROOM = 128 * 1024;
constexpr uint32_t FIRST_READ = 4096;
static_assert(CHUNK_VIEW_LEAST <= AHEAD_ROOM);
// From this size on a piece's data is summed and written from a map of the
// piece, which saves the copy into the read-ahead; below it the mapping calls
// cost more than the copy.
constexpr uint64_t MAP_FROM = 256 * 1024;

// The block of the outermost walk. A walk started inside a handler (the check
// of an output name against the pieces) takes one from the heap.
uint8_t ahead_block[AHEAD_ROOM];
int ahead_busy = 0;

// Why a fill stopped short of what was asked.
enum fill_end { FILL_HELD = 0, FILL_END_OF_FILE, FILL_ERROR, FILL_SEAM };

// Reads up to count bytes of the piece at offset: by position, or in turn
// where the piece cannot be read by position. The system's answer.
ssize_t read_at(struct walk *w, uint8_t *buffer, uint64_t offset, uint32_t count)
{
    for (;;) {
        ssize_t got = w->sequential ? read(w->fd, buffer, count) : pread(w->fd, buffer, count, (off_t)offset);
        if (got >= 0 || (errno != EINTR && (errno != ESPIPE || w->sequential)))
            return got;
        // A pipe: the walk reads it strictly forward, so it reads in turn.
        if (errno == ESPIPE)
            w->sequential = 1;
    }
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
    if (keep > 0 && w->position != w->ahead_start)
        std::memmove(w->ahead, w->ahead + (w->position - w->ahead_start), keep);
    w->ahead_start = w->position;
    w->held = keep;
    while (w->held < need) {
        uint64_t at = w->ahead_start + w->held;
        uint32_t want = w->room - w->held;
        if (want > w->reach && w->held + w->reach >= need)
            want = w->reach;
        w->reach = w->room;
        // The test seam: nothing at or past its offset is ever read.
        if (at + want > w->fault_at) {
            if (at >= w->fault_at) {
                *end = FILL_SEAM;
                break;
            }
            want = (uint32_t)(w->fault_at - at);
        }
        ssize_t got = read_at(w, w->ahead + w->held, at, want);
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
    if (end == FILL_SEAM)
        errno = EIO;
    w->fault = end == FILL_END_OF_FILE ? WALK_TOO_SHORT : WALK_INPUT_ERROR;
}

// Every read of a piece: the bytes got, with position and fault kept.
uint32_t piece_read(struct walk *w, void *buffer, uint32_t count)
{
    uint8_t *out = static_cast<uint8_t *>(buffer);
    uint32_t got = 0;
    while (got < count) {
        uint32_t part = count - got;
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
    w->size = fstat(w->fd, &st) == 0 && S_ISREG(st.st_mode) ? (uint64_t)st.st_size : UINT64_MAX;
}

// Shows the bytes from position through the map, at least least and at most
// most of them, where the piece is a regular file of MAP_FROM bytes or more
// and the bytes lie in it, short of the seam. 0 where they are read instead,
// which tells an end of the file from a read error.
uint32_t mapped_view(struct walk *w, uint32_t least, uint32_t most, const uint8_t **bytes)
{
    if (w->mapping == 0) {
        w->mapping = -1;
        learn_size(w);
        uint64_t end = w->size < w->fault_at ? w->size : w->fault_at;
        uint32_t run = end < UINT32_MAX ? (uint32_t)end : UINT32_MAX;
        if (w->size != UINT64_MAX && w->size >= MAP_FROM && map_open(&w->map, w->fd, end, run))
            w->mapping = 1;
    }
    if (w->mapping != 1 || w->position >= w->map.size)
        return 0;
    uint32_t count = most < MAP_BLOCK ? most : MAP_BLOCK;
    if (w->position + count > w->map.size)
        count = (uint32_t)(w->map.size - w->position);
    if (count < least)
        return 0;
    const uint8_t *view = map_view(&w->map, w->position, count);
    if (!view)
        return 0;
    *bytes = view;
    w->view_mapped = 1;
    return count;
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
    w->position += count;
    return 1;
}

uint64_t seam_offset(void)
{
    const char *text = std::getenv(READ_ERROR_SEAM);
    return text ? std::strtoull(text, nullptr, 10) : UINT64_MAX;
}

int walk_piece(struct walk *w, const char *form_type, chunk_handler handler, void *context)
{
    uint8_t header[12];
    if (piece_read(w, header, 12) != 12 && w->fault == WALK_INPUT_ERROR)
        return WALK_INPUT_ERROR;
    if (w->position != 12 || !same_id(header, ID_FORM) || !same_id(header + 8, form_type))
        return WALK_NOT_PIECE;

    w->remaining = (int32_t)(getlong(header + 4) - 4u);
    while (w->remaining > 0) {
        uint8_t chunk[8];
        if (piece_read(w, chunk, 8) != 8) {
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

uint32_t chunk_view(struct walk *w, uint32_t least, uint32_t most, const uint8_t **bytes)
{
    uint32_t left = w->length - w->consumed;
    if (most > left)
        most = left;
    if (least > most)
        least = most;
    if (least > w->room)
        least = w->room;
    w->view_mapped = 0;
    if (most >= MAP_FROM || w->mapping == 1) {
        uint32_t shown = mapped_view(w, least, most, bytes);
        if (shown > 0)
            return shown;
    }
    int end;
    uint32_t have = fill(w, least, &end);
    *bytes = w->ahead + (w->position - w->ahead_start);
    if (have < least) {
        fall_short(w, end);
        return have;
    }
    return have < most ? have : most;
}

void chunk_take(struct walk *w, uint32_t count)
{
    w->position += count;
    w->consumed += count;
}

int chunk_sum(struct walk *w, const uint8_t *bytes, uint32_t count, uint32_t *sum)
{
    if (!w->view_mapped) {
        *sum += sumof(bytes, count);
        return 1;
    }
    if (map_sum(bytes, count, sum))
        return 1;
    errno = EIO;
    w->fault = WALK_INPUT_ERROR;
    return 0;
}

int walk_chunks(FILE *input, chunk_handler handler, void *context)
{
    return walk_form(input, ID_KRFA, handler, context);
}

int walk_form(FILE *input, const char *form_type, chunk_handler handler, void *context)
{
    struct walk w = {};
    w.input = input;
    w.fd = fileno(input);
    w.fault_at = seam_offset();
    w.room = AHEAD_ROOM;
    w.reach = FIRST_READ;
    int outermost = !ahead_busy;
    w.ahead = outermost ? ahead_block : static_cast<uint8_t *>(std::malloc(AHEAD_ROOM));
    if (!w.ahead) {
        errno = ENOMEM;
        return WALK_INPUT_ERROR;
    }
    if (outermost)
        ahead_busy = 1;
    int walked = walk_piece(&w, form_type, handler, context);
    // The reason of a failed read outlives the clearing up.
    int reason = errno;
    if (w.mapping == 1)
        map_close(&w.map);
    if (outermost)
        ahead_busy = 0;
    else
        std::free(w.ahead);
    errno = reason;
    return walked;
}
