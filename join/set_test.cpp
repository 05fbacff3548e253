// The test of a set: the join run configured with a sink that digests the
// data instead of a file, a report that records each problem under the piece
// it was found in, and a hook that goes on after a failed piece. A missing
// piece is asked for as in a join; giving up at that prompt records it
// missing and the test goes on, except where no later piece is there: a set
// without a count ends there, and the rest of a counted one is one problem.
#include "join/set_test.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "format/piece.h"
#include "join/piece_reader.h"
#include "join/recovery_join.h"
#include "platform/dos/rtl.h"
#include "recovery/rebuild.h"

namespace {

// The test under way (one at a time) and the joiner it borrows from.
struct test_result *result = nullptr;
const struct join_ui *joiner = nullptr;
void (*tell)(const struct test_problem *problem) = nullptr;
struct sha256 digest;
int gave_up = 0;  // the disk prompt for the current piece was given up
int digest_failed = 0;
uint32_t problem_room = 0;  // problems the array has room for

// The join's texts by the kind of problem they tell. Texts that are not
// here (repeated or unknown chunks) are warnings that leave the set whole.
struct kind_of_text {
    const char *text;
    const char *kind;
};
const kind_of_text join_texts[] = {
    {TOO_SHORT_TEXT, KIND_CUT_SHORT},   {BAD_SUM_TEXT, KIND_BAD_CHECKSUM},  {FOREIGN_TEXT, KIND_FOREIGN},
    {ORDER_TEXT, KIND_OUT_OF_ORDER},    {NOT_PIECE_TEXT, KIND_NOT_A_PIECE}, {INPUT_ERROR_TEXT, KIND_READ_ERROR},
    {SIZE_TEXT, KIND_SIZE},             {SHORT_INFO_TEXT, KIND_BAD_HEADER}, {BODY_FIRST_TEXT, KIND_BAD_HEADER},
    {COMPRESSED_TEXT, KIND_BAD_HEADER}, {UNIT_MISSING_TEXT, KIND_MISSING},  {UNIT_DAMAGED_TEXT, KIND_DAMAGED},
    {REBUILT_TEXT, KIND_REBUILT},       {REBUILD_TOO_MANY_TEXT, KIND_NOT_REBUILDABLE},
    {JOINED_DIGEST_TEXT, KIND_SHA256},
};

const char *kind_of(const char *format)
{
    for (const kind_of_text &row : join_texts)
        if (std::strcmp(format, row.text) == 0)
            return row.kind;
    // The joiner's own texts for the first piece and a bad CHKS chunk.
    if (joiner->not_first_text && std::strcmp(format, joiner->not_first_text) == 0)
        return KIND_OUT_OF_ORDER;
    if (joiner->bad_chks_text && std::strcmp(format, joiner->bad_chks_text) == 0)
        return KIND_BAD_HEADER;
    return KIND_OTHER;
}

char *copy_of(const char *text)
{
    size_t length = std::strlen(text);
    char *copy = static_cast<char *>(std::malloc(length + 1));
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Records a problem of piece (unit index unit; an empty name and NO_UNIT
// for the set as a whole) and tells it. Without memory for the record the
// line is still told.
void add_problem_at(uint32_t unit, const char *piece, const char *kind, int failed, const char *text)
{
    struct test_problem problem = {unit, copy_of(piece), kind, failed, copy_of(text)};
    int kept = 0;
    if (problem.piece && problem.text) {
        // Doubling: a set of many missing pieces is not copied once a problem.
        if (result->problem_count == problem_room) {
            uint32_t room = problem_room ? problem_room * 2 : 16;
            void *grown = std::realloc(result->problems, room * sizeof *result->problems);
            if (grown) {
                result->problems = static_cast<struct test_problem *>(grown);
                problem_room = room;
            }
        }
        if (result->problem_count < problem_room) {
            result->problems[result->problem_count++] = problem;
            kept = 1;
        }
    }
    if (tell) {
        struct test_problem shown = {unit, const_cast<char *>(piece), kind, failed, const_cast<char *>(text)};
        tell(&shown);
    }
    if (!kept) {
        std::free(problem.piece);
        std::free(problem.text);
    }
}

// A problem of the piece being read, or of the set outside a piece.
void add_problem(const char *kind, int failed, const char *text)
{
    const char *piece = current_piece();
    add_problem_at(piece[0] ? current_unit : NO_UNIT, piece, kind, failed, text);
}

void test_report(const char *format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '\n')
        text[--length] = 0;
    const char *kind = kind_of(format);
    // A loss beyond what the recovery files rebuild fails the set by itself.
    add_problem(kind, kind == KIND_NOT_REBUILDABLE, text);
}

int test_disk_prompt(const char *piece_name)
{
    gave_up = joiner->disk_prompt(piece_name);
    return gave_up;
}

// Every block the join would write, as it leaves the sink.
void digest_block(void *, const uint8_t *bytes, uint32_t count)
{
    if (!sha256_add(&digest, bytes, count))
        digest_failed = 1;
}

int test_open_output(void)
{
    output_open_nowhere(digest_block, nullptr);
    return 1;
}

int test_after_unit(uint32_t unit, uint32_t count)
{
    if (!recovery_rebuilt_missing(unit))
        result->found++;
    result->tried = unit + 1;
    return joiner->after_unit && joiner->after_unit(unit, count);
}

// The pieces after a missing one that were given up: a later piece that is
// there sends the test on; where none is, the set ends here (it gives no
// count), or every piece up to its count is missing and is told as one
// problem, so that a count of millions is not asked for piece by piece.
int go_on_after_missing(uint32_t unit)
{
    add_problem(KIND_MISSING, 1, "missing");
    if (next_piece_present(base_name, unit + 1) != 0)
        return 1;
    if (set_known && !open_ended && unit + 1 < join_count) {
        size_t room = std::strlen(base_name) + PIECE_SUFFIX_ROOM;
        char *first = static_cast<char *>(std::malloc(room));
        char *last = static_cast<char *>(std::malloc(room));
        char *text = static_cast<char *>(std::malloc(room + 64));
        if (first && last && text && piece_name(first, room, base_name, unit + 2) &&
            piece_name(last, room, base_name, join_count)) {
            if (join_count - unit - 1 == 1)
                std::snprintf(text, room + 64, "missing");
            else
                std::snprintf(text, room + 64, "missing, and every piece up to %s: %lu in all", last,
                              (unsigned long)(join_count - unit - 1));
            add_problem_at(unit + 1, first, KIND_MISSING, 1, text);
        }
        std::free(first);
        std::free(last);
        std::free(text);
        result->tried = join_count;
    }
    return 0;
}

int test_after_failure(uint32_t unit)
{
    result->tried = unit + 1;
    if (gave_up) {
        gave_up = 0;
        return go_on_after_missing(unit);
    }
    result->found++;
    // The failure's reason was its last report; a failure that gave none
    // still counts.
    struct test_problem *last = result->problem_count ? &result->problems[result->problem_count - 1] : nullptr;
    if (last && last->unit == unit && !last->failed)
        last->failed = 1;
    else
        add_problem(KIND_OTHER, 1, "failed");
    return 1;
}

// The verdict, in one place: the join run's status, made a failure by a
// cancel or a digest that failed; the digest is given only for a whole set.
// With recovery files a set is whole only when its data has the SHA-256
// they store, and a set they had to rebuild is damaged (5), one they could
// not rebuild lost (20).
void settle_verdict(struct test_result *out)
{
    if (out->cancelled && out->status != JOIN_FAILED)
        out->status = JOIN_FAILED;
    if (out->status != JOIN_FAILED && digest_failed) {
        joiner->report("Out of memory\n");
        out->status = JOIN_FAILED;
    }
    uint8_t value[SHA256_LENGTH];
    int ended = out->status != JOIN_FAILED && sha256_end_bytes(&digest, value);
    sha256_drop(&digest);
    const uint8_t *stored = recovery_source_digest();
    out->recovery = stored != nullptr;
    out->rebuilt = recovery_rebuilt_count();
    if (ended && stored && recovery_rebuild_failed())
        out->status = JOIN_FAILED;
    if (ended && stored && out->status != JOIN_FAILED && std::memcmp(value, stored, SHA256_LENGTH) != 0) {
        add_problem_at(NO_UNIT, "", KIND_SHA256, 1, "The data's SHA-256 differs from the one the recovery files store");
        out->status = JOIN_FAILED;
    }
    if (out->status == JOIN_CLEAN && out->rebuilt > 0)
        out->status = JOIN_WARNED;
    if (out->status != JOIN_FAILED && ended)
        sha256_hex(value, out->sha256);
}

} // namespace

int test_set(const struct join_ui *settings, void (*line)(const struct test_problem *problem), const char *base,
             struct test_result *out)
{
    *out = {};
    result = out;
    joiner = settings;
    tell = line;
    gave_up = 0;
    digest_failed = 0;
    problem_room = 0;

    struct join_ui ui = *settings;
    ui.report = test_report;
    ui.missing_text = nullptr;
    ui.disk_prompt = test_disk_prompt;
    ui.confirm_output = nullptr;
    ui.take_name = nullptr;
    ui.open_output = test_open_output;
    ui.after_unit = test_after_unit;
    ui.after_failure = test_after_failure;
    ui.note = test_report;

    if (!sha256_begin(&digest)) {
        settings->report("Out of memory\n");
        out->status = JOIN_FAILED;
        return out->status;
    }
    char *name_before = outputname;
    outputname = nullptr;
    out->status = join_run(&ui, base);
    outputname = name_before;

    out->cancelled = cancelled_run;
    out->set_known = set_known;
    out->open_ended = open_ended;
    out->total_size = total_size;
    out->bytes = written;
    // An end marker ends any set where it stands, as it ends a join.
    if (endoffile)
        out->expected = out->tried;
    else if (set_known && !open_ended)
        out->expected = join_count;
    settle_verdict(out);
    result = nullptr;
    return out->status;
}

void test_result_free(struct test_result *out)
{
    for (uint32_t i = 0; i < out->problem_count; i++) {
        std::free(out->problems[i].piece);
        std::free(out->problems[i].text);
    }
    std::free(out->problems);
    out->problems = nullptr;
    out->problem_count = 0;
}

uint32_t next_piece_present(const char *base, uint32_t number)
{
    size_t room = std::strlen(base) + PIECE_SUFFIX_ROOM;
    char *name = static_cast<char *>(std::malloc(room));
    if (!name)
        return 0;
    uint32_t found = 0;
    for (uint32_t next = number + 1; !found && next > number && next - number <= PIECE_LOOK_AHEAD; next++) {
        struct stat st;
        if (piece_name(name, room, base, next) && rtl_stat(name, &st) == 0)
            found = next;
    }
    std::free(name);
    return found;
}
