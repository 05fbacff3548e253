// The test of a set: the join run configured with a sink that digests the
// data instead of a file, a report that records each problem under the piece
// it was found in, and a hook that goes on after a failed piece. A missing
// piece is asked for as in a join; giving up at that prompt records it
// missing and the test goes on, except where the set gives no count and no
// later piece is there, which is where such a set ends.
#include "join/set_test.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "format/piece.h"
#include "join/piece_reader.h"

namespace {

// The test under way (one at a time) and the joiner it borrows from.
struct test_result *result = nullptr;
const struct join_ui *joiner = nullptr;
void (*tell)(const struct test_problem *problem) = nullptr;
struct sha256 digest;
int gave_up = 0;  // the disk prompt for the current piece was given up
int digest_failed = 0;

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
    {COMPRESSED_TEXT, KIND_BAD_HEADER},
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

// Records a problem of the current piece (or of the set, outside a piece)
// and tells it. Without memory for the record the line is still told.
void add_problem(const char *kind, int failed, const char *text)
{
    struct test_problem problem = {};
    const char *piece = current_piece();
    problem.unit = piece[0] ? current_unit : NO_UNIT;
    problem.kind = kind;
    problem.failed = failed;
    problem.piece = copy_of(piece);
    problem.text = copy_of(text);
    struct test_problem *grown = nullptr;
    if (problem.piece && problem.text)
        grown = static_cast<struct test_problem *>(
            std::realloc(result->problems, (result->problem_count + 1) * sizeof *grown));
    if (grown) {
        result->problems = grown;
        grown[result->problem_count++] = problem;
    }
    if (tell) {
        struct test_problem shown = {problem.unit, const_cast<char *>(piece), kind, failed, const_cast<char *>(text)};
        tell(&shown);
    }
    if (!grown) {
        std::free(problem.piece);
        std::free(problem.text);
    }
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
    add_problem(kind_of(format), 0, text);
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
    result->found++;
    result->tried = unit + 1;
    return joiner->after_unit && joiner->after_unit(unit, count);
}

// Non-zero when the piece after unit is there to be read.
int next_piece_there(uint32_t unit)
{
    size_t room = std::strlen(base_name) + PIECE_SUFFIX_ROOM;
    char *name = static_cast<char *>(std::malloc(room));
    if (!name)
        return 0;
    int there = piece_name(name, room, base_name, unit + 2) && access(name, F_OK) == 0;
    std::free(name);
    return there;
}

int test_after_failure(uint32_t unit)
{
    result->tried = unit + 1;
    if (gave_up) {
        gave_up = 0;
        add_problem(KIND_MISSING, 1, "missing");
        // Without a count only the pieces that are there say how far the set goes.
        return (set_known && !open_ended) || next_piece_there(unit);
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

    struct join_ui ui = *settings;
    ui.report = test_report;
    ui.missing_text = nullptr;
    ui.disk_prompt = test_disk_prompt;
    ui.confirm_output = nullptr;
    ui.take_name = nullptr;
    ui.open_output = test_open_output;
    ui.after_unit = test_after_unit;
    ui.after_failure = test_after_failure;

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
    if (set_known && !open_ended)
        out->expected = count;
    else if (endoffile)
        out->expected = out->tried;
    if (out->cancelled && out->status != JOIN_FAILED)
        out->status = JOIN_FAILED;
    if (out->status != JOIN_FAILED && digest_failed) {
        settings->report("Out of memory\n");
        out->status = JOIN_FAILED;
    }
    if (out->status != JOIN_FAILED)
        sha256_end(&digest, out->sha256);
    else
        sha256_drop(&digest);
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
