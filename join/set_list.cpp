// The listing reads each piece with the one chunk walk, stepping over the
// data by position to find an end marker after it. The first piece that describes a set is the
// reference: a later piece's header fits when its unit number is its index,
// its total size, count, time stamp and stored name are the set's, and its
// data position follows on from the piece before it; and the file holds the
// data its header announces.
#include "join/set_list.h"

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "format/byte_io.h"
#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "join/piece_reader.h"
#include "join/set_test.h"

namespace {

// What the walk of one piece finds.
struct header_look {
    int info_seen;
    int name_seen;
    int body_seen;
    int bad;                  // a chunk the walk needs could not be read
    struct piece_info info;
    uint8_t *name;            // heap
    uint32_t name_length;
    uint64_t data_bytes;
    uint64_t data_end;        // where the data ends in the file, by its header
    int end_marker;
};

int on_header_chunk(struct walk *w, void *context)
{
    struct header_look *look = static_cast<struct header_look *>(context);
    if (same_id(w->id, ID_INFO) && !look->info_seen) {
        look->info_seen = 1;
        if (read_info(w, &look->info) != 1) {
            look->bad = 1;
            return CHUNK_STOP;
        }
    } else if (same_id(w->id, ID_NAME) && !look->name_seen) {
        look->name_seen = 1;
        if (w->length > NAME_LIMIT)
            return CHUNK_NEXT;
        look->name = static_cast<uint8_t *>(std::malloc(w->length ? w->length : 1));
        if (!look->name || chunk_read(w, look->name, w->length) != w->length) {
            look->bad = 1;
            return CHUNK_STOP;
        }
        look->name_length = w->length;
    } else if (same_id(w->id, ID_BODY) && !look->body_seen) {
        // The data is stepped over by position, never read; the walk goes
        // on for an end marker after it.
        look->body_seen = 1;
        look->data_bytes = w->length;
        look->data_end = w->position + w->length;
    } else if (same_id(w->id, ID_EOF) && w->length == 4) {
        uint8_t value[4];
        if (chunk_read(w, value, 4) == 4 && getlong(value) != 0)
            look->end_marker = 1;
    }
    return CHUNK_NEXT;
}

int grow(void **array, uint32_t items, size_t size)
{
    // Doubling from 64: a set of many pieces is grown a few times only.
    if (items == 0 || (items >= 64 && (items & (items - 1)) == 0)) {
        uint32_t room = items < 64 ? 64 : items * 2;
        void *grown = std::realloc(*array, (size_t)room * size);
        if (!grown)
            return 0;
        *array = grown;
    }
    return 1;
}

int note_missing(struct set_listing *listing, uint32_t number)
{
    listing->missing_total++;
    if (listing->missing_runs > 0 && listing->missing[listing->missing_runs - 1].last + 1 == number) {
        listing->missing[listing->missing_runs - 1].last = number;
        return 1;
    }
    if (!grow(reinterpret_cast<void **>(&listing->missing), listing->missing_runs, sizeof *listing->missing))
        return 0;
    listing->missing[listing->missing_runs++] = {number, number};
    return 1;
}

int note_missing_run(struct set_listing *listing, uint32_t first, uint32_t last)
{
    if (!note_missing(listing, first))
        return 0;
    listing->missing[listing->missing_runs - 1].last = last;
    listing->missing_total += last - first;
    return 1;
}

int same_or_absent(uint64_t later, uint64_t first)
{
    return later == 0 || later == first;
}

// Takes the set's description from look; 0 without memory.
int take_set(struct set_listing *listing, const struct header_look *look)
{
    listing->set_known = 1;
    listing->total_size = look->info.total_size;
    listing->piece_count = look->info.count;
    listing->secs = look->info.time_stamp;
    listing->bits = look->info.bits;
    if (look->name_seen && look->name_length > 0) {
        listing->stored_name = static_cast<uint8_t *>(std::malloc(look->name_length));
        if (!listing->stored_name)
            return 0;
        std::memcpy(listing->stored_name, look->name, look->name_length);
        listing->stored_name_length = look->name_length;
    }
    return 1;
}

const char *foreign_or_fits(const struct set_listing *listing, const struct header_look *look)
{
    if (!same_or_absent(look->info.total_size, listing->total_size) ||
        !same_or_absent(look->info.time_stamp, listing->secs) || !same_or_absent(look->info.count, listing->piece_count))
        return LIST_FOREIGN;
    if (look->name_seen && listing->stored_name &&
        (look->name_length != listing->stored_name_length ||
         std::memcmp(look->name, listing->stored_name, look->name_length) != 0))
        return LIST_FOREIGN;
    return nullptr;
}

} // namespace

int list_set(const char *base, struct set_listing *listing)
{
    *listing = {};
    size_t room = std::strlen(base) + PIECE_SUFFIX_ROOM;
    char *name = static_cast<char *>(std::malloc(room));
    if (!name) {
        listing->out_of_memory = 1;
        return 0;
    }
    // The data position the next piece must give, while the pieces before
    // it say where it begins.
    uint64_t next_position = 0;
    int position_known = 1;
    int ok = 1;
    for (uint32_t number = 1; ok && piece_name(name, room, base, number); number++) {
        // A set of known count ends at its count; one without ends at its
        // end marker, or where its pieces stop.
        if (listing->set_known && listing->piece_count != 0 && number > listing->piece_count)
            break;
        if (listing->end_found)
            break;
        struct byte_source input;
        if (!source_open(&input, name)) {
            ok = note_missing(listing, number);
            position_known = 0;
            uint32_t next = next_piece_present(base, number);
            if (next == 0) {
                // Nothing follows: a set without a count ends here; one with
                // a count misses every piece up to it.
                if (listing->set_known && listing->piece_count > number)
                    ok = ok && note_missing_run(listing, number + 1, listing->piece_count);
                break;
            }
            continue;
        }
        struct header_look look = {};
        int walked = walk_chunks(&input, on_header_chunk, &look);
        // A piece cut inside its data says so by its size alone.
        struct stat st;
        int cut_short = look.body_seen && fstat(input.fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        (uint64_t)st.st_size < look.data_end;
        source_close(&input);

        ok = grow(reinterpret_cast<void **>(&listing->pieces), listing->piece_total, sizeof *listing->pieces);
        char *file = ok ? static_cast<char *>(std::malloc(std::strlen(name) + 1)) : nullptr;
        if (!file) {
            std::free(look.name);
            ok = 0;
            break;
        }
        std::strcpy(file, name);
        struct listed_piece *piece = &listing->pieces[listing->piece_total++];
        *piece = {};
        piece->number = number;
        piece->file = file;
        if (walked == WALK_NOT_PIECE) {
            piece->problem = LIST_NOT_A_PIECE;
        } else if ((walked != WALK_DONE && !look.body_seen) || look.bad || !look.info_seen) {
            piece->problem = LIST_UNREADABLE;
        } else {
            piece->header_read = 1;
            piece->unit_number = look.info.unit;
            piece->data_position = look.info.data_position;
            piece->data_bytes = look.data_bytes;
            piece->end_marker = look.end_marker;
            if (!listing->set_known)
                ok = take_set(listing, &look);
            if (piece->unit_number != number - 1)
                piece->problem = LIST_UNIT_NUMBER;
            else if (!(piece->problem = foreign_or_fits(listing, &look)) && position_known &&
                     piece->data_position != next_position)
                piece->problem = LIST_OUT_OF_ORDER;
            else if (!piece->problem && cut_short)
                piece->problem = LIST_CUT_SHORT;
            next_position = piece->data_position + piece->data_bytes;
            position_known = 1;
            // An end marker ends the set where it stands, as it ends a join.
            if (look.end_marker)
                listing->end_found = 1;
        }
        if (!piece->header_read)
            position_known = 0;
        std::free(look.name);
    }
    std::free(name);
    listing->out_of_memory = !ok;
    return ok;
}

void set_listing_free(struct set_listing *listing)
{
    for (uint32_t i = 0; i < listing->piece_total; i++)
        std::free(listing->pieces[i].file);
    std::free(listing->pieces);
    std::free(listing->missing);
    std::free(listing->stored_name);
    *listing = {};
}
