// The one join run of both joiners: it resets the run state, refuses an
// output that is a piece of the set, opens each piece in turn (asking for the
// disk while it is missing), hands it to the piece reader, and at the end
// closes the output, applies the protection bits and answers the status. The
// piece names and the rule that tells a piece of the set are kept here.
#include "join/piece_reader.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

#include "format/byte_io.h"
#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/read_ahead.h"
#include "format/stuff.h"
#include "join/recovery_join.h"
#include "platform/dos/rtl.h"

const struct join_ui *join_ui = nullptr;

const char *base_name = nullptr;
struct byte_sink *join_output = nullptr;
char *outputname = nullptr;
int first_chunk = 0;
int endoffile = 0;
uint32_t join_count = 0;
uint32_t secs = 0;
uint32_t join_bits = 0;
uint64_t total_size = 0;
int open_ended = 0;
uint64_t written = 0;
int warned = 0;
int cancelled_run = 0;
int keep_time = 0;
int output_descriptor = -1;
int set_known = 0;
int place_lost = 0;
int units_failed = 0;
uint32_t current_unit = 0;

namespace {

// The current piece's name, room for base_name + PIECE_SUFFIX_ROOM.
char *filename = nullptr;

// The file a piece name or output name stands for, when it has one.
struct identity {
    int known;
    int regular;
    dev_t dev;
    ino_t ino;
};

// written: the file that writing to name reaches, which for a DOS name is
// its last part as typed (reading may take the one other spelling).
struct identity identity_as(const char *name, int written)
{
    struct identity id = {};
    struct stat st;
    if ((written ? rtl_stat_written(name, &st) : rtl_stat(name, &st)) != 0)
        return id;
    id.known = 1;
    id.regular = S_ISREG(st.st_mode);
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    return id;
}

struct identity identity_of(const char *name)
{
    return identity_as(name, 0);
}

int same_file(const struct identity *a, const struct identity *b)
{
    return a->known && b->known && a->dev == b->dev && a->ino == b->ino;
}

// The last component of a path, by the joiner's path rule.
const char *leaf_of(const char *path)
{
    return path_leaf(path, join_ui->path_separators);
}

int same_text(const char *a, const char *b, size_t length)
{
    return (join_ui->names_fold_case ? strncasecmp(a, b, length) : std::strncmp(a, b, length)) == 0;
}

// The directory part of path (up to its leaf) as a name of its own: "." for none.
int directory_identity(const char *path, size_t length, struct identity *id)
{
    if (length == 0) {
        *id = identity_of(".");
        return id->known;
    }
    char *dir = static_cast<char *>(std::malloc(length + 1));
    if (!dir)
        return 0;
    std::memcpy(dir, path, length);
    dir[length] = 0;
    *id = identity_of(dir);
    std::free(dir);
    return id->known;
}

// Named as a piece of the set: the set's directory, the set's leaf, a point
// and at least three digits. Present on disk or not, such a file would be
// read as a piece, or overwrite one.
int named_like_a_piece(const char *name)
{
    const char *set_leaf = leaf_of(base_name);
    const char *leaf = leaf_of(name);
    size_t length = std::strlen(set_leaf);
    if (!same_text(leaf, set_leaf, length) || leaf[length] != '.')
        return 0;
    const char *digits = leaf + length + 1;
    size_t n = 0;
    for (; digits[n]; n++)
        if (digits[n] < '0' || digits[n] > '9')
            return 0;
    if (n < 3)
        return 0;
    size_t set_dir = (size_t)(set_leaf - base_name);
    size_t dir = (size_t)(leaf - name);
    if (set_dir == dir && same_text(base_name, name, dir))
        return 1;
    struct identity a, b;
    // A directory that cannot be told counts as the same: refusing is safe.
    if (!directory_identity(base_name, set_dir, &a) || !directory_identity(name, dir, &b))
        return 1;
    return same_file(&a, &b);
}

int stop_at_info(struct walk *w, void *context)
{
    if (!same_id(w->id, ID_INFO) || w->length < INFO_LENGTH)
        return CHUNK_NEXT;
    struct piece_info info;
    if (read_info(w, &info) == 1)
        *static_cast<int64_t *>(context) = info.unit;
    return CHUNK_STOP;
}

// The unit number stored in the piece file name, -1 when it has none, -2
// when name is no piece file at all (it does not begin as one).
int64_t stored_unit(const char *name)
{
    struct byte_source file;
    if (!source_open(&file, name))
        return -1;
    int64_t unit = -1;
    int walked = walk_chunks(&file, stop_at_info, &unit);
    source_close(&file);
    return walked == WALK_NOT_PIECE ? -2 : unit;
}

// The same file as a piece of the set on disk. Only a file that begins as a
// piece can be one, and a piece's own unit number says which name to look
// at; only a piece that does not say is compared with every piece there is.
int is_a_piece_on_disk(const char *name, const struct identity *id)
{
    int64_t unit = stored_unit(name);
    if (unit == -2)
        return 0;
    size_t room = std::strlen(base_name) + PIECE_SUFFIX_ROOM;
    char *piece = static_cast<char *>(std::malloc(room));
    // Unable to tell, it counts as a piece: refusing a name is safe, losing a piece is not.
    if (!piece)
        return 1;
    int same = 0;
    if (unit >= 0 && piece_name(piece, room, base_name, (uint32_t)unit + 1)) {
        struct identity expected = identity_of(piece);
        same = same_file(id, &expected);
    }
    for (uint32_t number = 1; !same && piece_name(piece, room, base_name, number); number++) {
        struct identity other = identity_of(piece);
        if (!other.known)
            break;
        same = same_file(id, &other);
    }
    std::free(piece);
    return same;
}

// The output's file, once it is open: every piece opened later is compared
// with it, so no piece that came with a disk change or a link is read while
// it is being written.
struct identity output_file;

int refuse_output(void)
{
    join_ui->report(PIECE_OUTPUT_TEXT, outputname);
    return 0;
}

// Opens the piece of unit index unit as source, prompting while it is missing.
int open_piece(int32_t unit, struct byte_source *source)
{
    if (!piece_name(filename, std::strlen(base_name) + PIECE_SUFFIX_ROOM, base_name, (uint32_t)unit + 1))
        return 0;
    // The recovery files' hook gives the piece or the one rebuilt for it,
    // or leaves the piece to be opened as always.
    int opened = recovery_in_use() ? recovery_open_piece((uint32_t)unit, filename, source) : -1;
    if (opened == 0)
        return 0;
    while (opened < 0 && !source_open(source, filename)) {
        if (join_ui->disk_prompt(filename)) {
            if (join_ui->missing_text)
                join_ui->report(join_ui->missing_text, filename);
            return 0;
        }
    }
    struct stat st;
    if (output_file.known && fstat(source->fd, &st) == 0 && st.st_dev == output_file.dev &&
        st.st_ino == output_file.ino) {
        refuse_output();
        source_close(source);
        return 0;
    }
    return 1;
}

} // namespace

const char *current_piece(void)
{
    return filename ? filename : "";
}

int names_a_piece(const char *name)
{
    if (named_like_a_piece(name))
        return 1;
    // Only a regular file can be a piece; a pipe or a device is never read
    // here. The output is the file its name reaches as written.
    struct identity id = identity_as(name, 1);
    return id.regular && is_a_piece_on_disk(name, &id);
}

int open_run_output(struct byte_source *input)
{
    struct stat piece, st;
    if (outputname && output_descriptor < 0 && fstat(input->fd, &piece) == 0 &&
        rtl_stat_written(outputname, &st) == 0 && piece.st_dev == st.st_dev && piece.st_ino == st.st_ino)
        return refuse_output();
    if (!join_ui->open_output())
        return 0;
    recovery_watch_output(join_output);
    // A file this run created is no piece: the pieces need not be compared
    // with it, which saves a status call for every piece.
    output_file = {};
    if (join_output->fd >= 0 && !output_is_new() && fstat(join_output->fd, &st) == 0) {
        output_file.known = 1;
        output_file.dev = st.st_dev;
        output_file.ino = st.st_ino;
    }
    return 1;
}

int join_run(const struct join_ui *ui, const char *base)
{
    join_ui = ui;
    base_name = base;
    join_output = nullptr;
    output_file = {};
    join_count = 1;
    first_chunk = 1;
    endoffile = 0;
    open_ended = 0;
    written = 0;
    warned = 0;
    cancelled_run = 0;
    set_known = 0;
    place_lost = 0;
    units_failed = 0;
    total_size = 0;

    filename = static_cast<char *>(std::malloc(std::strlen(base_name) + PIECE_SUFFIX_ROOM));
    if (!filename || !output_prepare()) {
        ui->report("Out of memory\n");
        std::free(filename);
        return JOIN_FAILED;
    }
    filename[0] = 0;
    // Opening it would truncate the data about to be joined.
    if (outputname && output_descriptor < 0 && names_a_piece(outputname)) {
        refuse_output();
        std::free(filename);
        filename = nullptr;
        output_finish(0);
        return JOIN_FAILED;
    }
    if (outputname && ui->confirm_output && !ui->confirm_output()) {
        std::free(filename);
        filename = nullptr;
        output_finish(0);
        return JOIN_CLEAN;
    }

    int joined = recovery_start(base_name);
    for (uint32_t unit = 0; joined && unit < join_count && !endoffile && !cancelled_run; unit++) {
        current_unit = unit;
        struct byte_source input;
        int opened = open_piece((int32_t)unit, &input);
        if (opened && unit == 0)
            read_ahead_begin(filename, input.fd);
        // Until the first INFO is read the set's count is not known: the
        // pieces that are there are asked for.
        if (opened)
            read_ahead_reach(unit + 1, set_known ? join_count : UINT32_MAX);
        joined = opened && read_piece((int32_t)unit, &input);
        if (opened)
            source_close(&input);
        if (!joined) {
            if (!ui->after_failure) {
                ui->report("Join aborted.\n");
                break;
            }
            units_failed++;
            if (!ui->after_failure(unit))
                break;
            // Going on: a later piece gives the set's description when this
            // one could not, and until one does there is no count to stop at.
            joined = 1;
            first_chunk = 0;
            place_lost = 1;
            if (!set_known)
                join_count = 2147483647;
            continue;
        }
        first_chunk = 0;
        if (ui->after_unit && ui->after_unit(unit, open_ended ? 0 : join_count))
            cancelled_run = 1;
    }
    read_ahead_end();
    std::free(filename);
    filename = nullptr;

    // The output takes its final name only as a whole file, warnings and all.
    int complete = joined && units_failed == 0 && !cancelled_run;
    if (total_size != 0 && written != total_size && complete) {
        ui->report(SIZE_TEXT, (unsigned long long)written, (unsigned long long)total_size);
        warned = 1;
    }
    // With recovery files the data must be the source's, byte for byte.
    if (complete && !recovery_joined_whole()) {
        ui->report("Join aborted.\n");
        complete = joined = 0;
    }
    recovery_end();
    if (!output_finish(complete) && joined) {
        ui->report("Join aborted.\n");
        joined = 0;
    }
    output_file = {};
    if (!joined || units_failed > 0)
        return JOIN_FAILED;
    if (cancelled_run)
        return JOIN_CLEAN;
    return warned ? JOIN_WARNED : JOIN_CLEAN;
}
