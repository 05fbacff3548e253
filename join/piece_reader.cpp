// The piece reader: one piece per call, walked forward once with the chunk
// walk, its data read into the output's block, summed there and written from
// there. Everything the two joiners do differently comes from join_ui;
// opening the piece and the run around it are join_run.cpp's.
#include "join/piece_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "format/byte_io.h"
#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"

namespace {

// What one call knows about its piece.
struct piece_state {
    int32_t unit;        // the unit index this piece must be
    int info_seen;
    int chks_seen;
    int body_seen;
    int name_seen;
    int32_t info_unit;   // the unit number its INFO chunk gives
    uint32_t stored_sum; // the value of its CHKS chunk
    uint32_t sum;        // the running sum of its BODY data
};

// The first unit's NAME chunk, as far as NAME_LIMIT holds it, to which
// every later unit's is compared; and the room for a later one.
uint8_t set_name[NAME_LIMIT];
uint32_t set_name_length;
int set_name_known;
uint8_t later_name[NAME_LIMIT];
// The first unit's piece count as it was stored.
uint32_t set_count;
// Where a later unit's data must begin, less the bytes joined: 0 but in a
// run that went on past a failed unit, whose data it could not join.
uint64_t place_offset;
// Where the last piece's data began and how long it was: the next piece of
// the set is most likely laid out the same, and is then read with its data
// straight into the output's block.
uint64_t last_data_at;
uint32_t last_data_length;

void report_output_error(void)
{
    join_ui->report("Output error: %s\n", std::strerror(errno));
}

// How the copy loop reads a BODY chunk: through the walk, straight into the
// output's block where the stretch is large.
uint32_t read_body(void *context, uint8_t *bytes, uint32_t count)
{
    return chunk_read(static_cast<struct walk *>(context), bytes, count);
}

// Reads all length bytes of the current chunk's data into data; a short
// read is the walk's to report.
int read_whole(struct walk *w, uint8_t *data, uint32_t length)
{
    return chunk_read(w, data, length) == length;
}

// The first unit must be unit 0; a later one its own index, or 0 where the
// joiner's rule lets writers that leave it 0 pass.
int unit_in_order(const struct piece_state *piece)
{
    if (piece->info_unit == piece->unit)
        return 1;
    return !first_chunk && piece->info_unit == 0 && join_count >= join_ui->strict_order_below;
}

// A later unit's total size, piece count or time stamp against the first
// unit's: writers that leave a field 0 keep joining.
int same_set(uint64_t later, uint64_t first)
{
    return later == 0 || later == first;
}

int on_info(struct walk *w, struct piece_state *piece)
{
    if (piece->info_seen) {
        join_ui->report("Warning: Multitple info chunks in unit %ld\n", (long)piece->unit + 1);
        return CHUNK_NEXT;
    }
    piece->info_seen = 1;
    struct piece_info info;
    int read = read_info(w, &info);
    if (read == INFO_TOO_SHORT) {
        join_ui->report(SHORT_INFO_TEXT);
        return CHUNK_FAIL;
    }
    if (!read)
        return CHUNK_FAIL;
    piece->info_unit = (int32_t)info.unit;
    // The first piece describes the set; when a run went on past a first
    // piece that could not, the next piece that can does.
    if (!set_known) {
        set_known = 1;
        total_size = info.total_size;
        // A count of 0 is not given: only an end marker or a failure ends the join.
        set_count = info.count;
        join_count = info.count;
        open_ended = join_count == 0;
        if (open_ended)
            join_count = 2147483647;
        secs = info.time_stamp;
        join_bits = info.bits;
        if (info.compression != 0) {
            join_ui->report(COMPRESSED_TEXT);
            return CHUNK_FAIL;
        }
    }
    if (first_chunk) {
        if (!unit_in_order(piece)) {
            join_ui->report(join_ui->not_first_text);
            return CHUNK_FAIL;
        }
        return CHUNK_NEXT;
    }
    if (!unit_in_order(piece)) {
        join_ui->report(ORDER_TEXT);
        return CHUNK_FAIL;
    }
    if (!same_set(info.total_size, total_size) || !same_set(info.time_stamp, secs) ||
        !same_set(info.count, set_count)) {
        join_ui->report(FOREIGN_TEXT, (long)piece->unit + 1);
        return CHUNK_FAIL;
    }
    // A piece says where its data goes. Only one that says neither its
    // unit number nor its place, as writers that leave both 0 do, is taken
    // where it is found, and the join cannot end clean.
    if (place_lost) {
        place_lost = 0;
        place_offset = info.data_position - written;
    }
    if (info.unit == 0 && info.data_position == 0) {
        join_ui->report(NO_PLACE_TEXT, (long)piece->unit + 1);
        warned = 1;
    } else if (info.data_position != written + place_offset) {
        join_ui->report(ORDER_TEXT);
        return CHUNK_FAIL;
    }
    return CHUNK_NEXT;
}

int on_end_marker(struct walk *w)
{
    if (w->length != 4) {
        if (join_ui->bad_eof_text)
            join_ui->report(join_ui->bad_eof_text);
        return CHUNK_NEXT;
    }
    uint8_t marker[4];
    if (!read_whole(w, marker, 4))
        return CHUNK_FAIL;
    if (getlong(marker) != 0)
        endoffile = 1;
    return CHUNK_NEXT;
}

int on_chks(struct walk *w, struct piece_state *piece)
{
    if (piece->chks_seen) {
        join_ui->report("Warning: Multitple chks chunks in unit %ld\n", (long)piece->unit + 1);
        return CHUNK_NEXT;
    }
    if (w->length != CHKS_LENGTH) {
        join_ui->report(join_ui->bad_chks_text);
        return CHUNK_FAIL;
    }
    uint8_t sum[CHKS_LENGTH];
    if (!read_whole(w, sum, CHKS_LENGTH))
        return CHUNK_FAIL;
    piece->chks_seen = 1;
    piece->stored_sum = getlong(sum);
    return CHUNK_NEXT;
}

// The first unit's NAME is kept for the later units and, when the joiner
// takes its output name from the piece and none is known, offered to it. A
// later unit's must be the same name.
int on_name(struct walk *w, struct piece_state *piece)
{
    if (piece->name_seen)
        return CHUNK_NEXT;
    piece->name_seen = 1;
    uint32_t held = w->length < NAME_LIMIT ? w->length : NAME_LIMIT;
    uint8_t *into = first_chunk ? set_name : later_name;
    if (chunk_read(w, into, held) != held)
        return CHUNK_FAIL;
    if (!first_chunk) {
        if (set_name_known && (w->length != set_name_length || std::memcmp(later_name, set_name, held) != 0)) {
            join_ui->report(FOREIGN_TEXT, (long)piece->unit + 1);
            return CHUNK_FAIL;
        }
        return CHUNK_NEXT;
    }
    set_name_known = 1;
    set_name_length = w->length;
    if (!join_ui->take_name || outputname)
        return CHUNK_NEXT;
    char *name;
    if (stored_name_from(set_name, w->length, &name) == STORED_NAME_NO_MEMORY) {
        join_ui->report("Out of memory\n");
        return CHUNK_FAIL;
    }
    return join_ui->take_name(name) ? CHUNK_NEXT : CHUNK_FAIL;
}

int on_body(struct walk *w, struct piece_state *piece)
{
    if (piece->body_seen) {
        join_ui->report("Warning: Multitple data chunks in unit %ld\n", (long)piece->unit + 1);
        return CHUNK_NEXT;
    }
    piece->body_seen = 1;
    piece->sum = 0;
    last_data_at = w->position;
    last_data_length = w->length;
    if (!piece->info_seen) {
        join_ui->report(BODY_FIRST_TEXT);
        return CHUNK_FAIL;
    }
    if (!join_output && !open_run_output(w->input))
        return CHUNK_FAIL;

    // The data is read into the output's own block, summed there and only
    // then written, in blocks of buffersize as the joiners announce them.
    uint32_t size = (uint32_t)buffersize;
    struct copy_run run = {read_body, w, join_ui->before_block, size,
                           (uint32_t)(((uint64_t)w->length + size) / size), &piece->sum, 0};
    uint64_t before = join_output->written + join_output->held;
    int copied = copy_summed(join_output, w->length, &run);
    written += join_output->written + join_output->held - before;
    switch (copied) {
    case COPY_DONE:
        return CHUNK_NEXT;
    case COPY_CANCELLED:
        cancelled_run = 1;
        return CHUNK_STOP;
    case COPY_SHORT:
        return CHUNK_FAIL; // the walk's fault says why
    default:
        report_output_error();
        return CHUNK_FAIL;
    }
}

int on_chunk(struct walk *w, void *context)
{
    struct piece_state *piece = static_cast<struct piece_state *>(context);
    if (same_id(w->id, ID_INFO))
        return on_info(w, piece);
    if (same_id(w->id, ID_BODY))
        return on_body(w, piece);
    if (same_id(w->id, ID_CHKS))
        return on_chks(w, piece);
    if (same_id(w->id, ID_NAME))
        return on_name(w, piece);
    if (same_id(w->id, ID_EOF))
        return on_end_marker(w);
    if (join_ui->unknown_text) {
        // Only printable bytes: a control sequence in a piece must not reach
        // the user's terminal.
        char shown[4];
        for (int i = 0; i < 4; i++)
            shown[i] = w->id[i] >= 32 && w->id[i] <= 126 ? (char)w->id[i] : '?';
        join_ui->report(join_ui->unknown_text, shown[0], shown[1], shown[2], shown[3], (long)w->length);
    }
    return CHUNK_NEXT;
}

// Where the output's block can take the data of a piece laid out like the
// last one, as far as its free room goes: the block is not sent out early,
// since writes of whole blocks keep the output's pages whole. 0 when
// sending out a full block failed (reported).
int aim_at_output(struct walk_target *target)
{
    *target = {};
    if (!join_output || last_data_length == 0)
        return 1;
    uint32_t room = 0;
    uint8_t *space = sink_space(join_output, &room);
    if (!space) {
        report_output_error();
        return 0;
    }
    *target = {space, last_data_at, room < last_data_length ? room : last_data_length};
    return 1;
}

} // namespace

int read_piece(int32_t unit, struct byte_source *input)
{
    endoffile = 0;
    if (first_chunk) {
        set_name_known = 0;
        place_offset = 0;
        last_data_length = 0;
    }
    struct piece_state piece = {};
    piece.unit = unit;
    struct walk_target target;
    if (!aim_at_output(&target))
        return 0;
    int walked = walk_chunks_into(input, &target, on_chunk, &piece);
    if (walked == WALK_NOT_PIECE)
        join_ui->report(NOT_PIECE_TEXT);
    else if (walked == WALK_TOO_SHORT)
        join_ui->report(TOO_SHORT_TEXT);
    else if (walked == WALK_INPUT_ERROR)
        join_ui->report(INPUT_ERROR_TEXT, std::strerror(errno));
    if (walked != WALK_DONE)
        return 0;
    // The first piece brings the set: without its INFO there is nothing to join.
    if (first_chunk && !piece.info_seen) {
        join_ui->report(NOT_PIECE_TEXT);
        return 0;
    }
    // A copy cut off by Cancel has no sum to compare.
    if (piece.chks_seen && !cancelled_run && piece.sum != piece.stored_sum) {
        join_ui->report(BAD_SUM_TEXT, (long)piece.info_unit + 1);
        warned = 1;
    }
    return 1;
}
