// The window joiner's test of a set, from its File menu: the set of the
// piece chosen in the input pane is read by the join run exactly as a join
// reads it (the same texts, disk prompt, progress bars and Cancel), nothing
// is written, and one box then lists the problems, cut with a count where
// they do not all fit, and the SHA-256 of the data.
#include <cstdio>
#include <cstring>

#include "format/stuff.h"
#include "join/piece_reader.h"
#include "join/set_test.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

namespace {

// Appends text to the box's text of room bytes; 0 when it does not fit.
int append(char *box, size_t room, const char *text)
{
    size_t used = std::strlen(box);
    size_t length = std::strlen(text);
    if (used + length >= room)
        return 0;
    std::memcpy(box + used, text, length + 1);
    return 1;
}

// The result box: a line per problem while they fit beside the summary, the
// rest counted, then the summary.
void show_result(const struct test_result *result)
{
    char summary[MESSAGE_ROOM];
    if (result->expected)
        std::snprintf(summary, sizeof summary, "Pieces found: %lu of %lu\nBytes: %llu\n",
                      (unsigned long)result->found, (unsigned long)result->expected,
                      (unsigned long long)result->bytes);
    else
        std::snprintf(summary, sizeof summary, "Pieces found: %lu\nBytes: %llu\n", (unsigned long)result->found,
                      (unsigned long long)result->bytes);
    if (result->sha256[0]) {
        // Two lines of four groups of eight digits: a box would break the
        // 64 digits anywhere, and groups are what an eye compares.
        append(summary, sizeof summary, "SHA-256:");
        for (int group = 0; group < 8; group++) {
            char digits[11];
            std::snprintf(digits, sizeof digits, "%s%.8s", group % 4 ? " " : "\n", result->sha256 + 8 * group);
            append(summary, sizeof summary, digits);
        }
        append(summary, sizeof summary, "\n");
    }
    const char *verdict = result->cancelled                       ? "The test was cancelled.\n"
                          : result->status == 0                   ? "The set is whole.\n"
                          : result->status == 5 && result->rebuilt ? "The set is damaged; its recovery files rebuild it.\n"
                          : result->status == 5                   ? "The set is whole, with warnings.\n"
                          : result->recovery ? "The set is not whole, and its recovery files cannot rebuild it.\n"
                                             : "The set is not whole.\n";
    append(summary, sizeof summary, verdict);

    // Room for the problems: what the summary and the count line leave.
    char box[MESSAGE_ROOM] = "";
    size_t room = sizeof box - std::strlen(summary) - 40;
    uint32_t shown = 0;
    for (; shown < result->problem_count; shown++) {
        const struct test_problem *problem = &result->problems[shown];
        char line[MESSAGE_ROOM];
        // The piece's own name: the folder is the input pane's.
        const char *leaf = std::strrchr(problem->piece, '\\');
        leaf = leaf ? leaf + 1 : problem->piece;
        if (leaf[0])
            std::snprintf(line, sizeof line, "%s: %s\n", leaf, problem->text);
        else
            std::snprintf(line, sizeof line, "%s\n", problem->text);
        if (!append(box, room, line))
            break;
    }
    if (shown < result->problem_count) {
        char more[40];
        std::snprintf(more, sizeof more, "... and %lu more\n", (unsigned long)(result->problem_count - shown));
        append(box, sizeof box, more);
    }
    if (result->problem_count)
        append(box, sizeof box, "\n");
    append(box, sizeof box, summary);
    show_message("%s", box);
}

} // namespace

void joiner_menu_command(unsigned int command)
{
    if (command == IDM_TEST_SET)
        run_input_work(test_file, "Testing the set");
}

void test_file(const char *piece, const char *)
{
    const char *base = start_set_work(piece);
    if (!base)
        return;
    struct test_result result;
    test_set(&window_ui, nullptr, base, &result);
    free_buffers();
    show_result(&result);
    test_result_free(&result);
}
