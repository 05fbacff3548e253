// The console disk prompt, answered through a real pipe on standard input.
// The answer is written only after the prompt has arrived, so these runs also
// show that the prompt is flushed before the routine waits.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "format/stuff.h"
#include "tests/format/test_process.h"

namespace {

const char WRITE_PROMPT[] = "Please insert disk to write 'base.001' on.\n"
                            "Press <return> to continue, or <A><return> to abort.\n";
const char READ_PROMPT[] = "Please insert disk to read 'base.001' from.\n"
                           "Press <return> to continue, or <A><return> to abort.\n";

// Prompts once, then echoes whatever standard input still holds after "|".
int prompt_then_echo_rest(int writing)
{
    int result = user_pause(writing, "base.001");
    std::printf("|");
    for (int c; (c = std::getchar()) != EOF;)
        std::putchar(c);
    return result;
}

struct pause_case {
    const char *name;
    std::string input;
    int result;
    std::string rest; // what the prompt must leave unread
};

const pause_case PAUSE_CASES[] = {
    {"empty line goes on", "\n", 0, ""},
    {"a aborts", "a\n", 1, ""},
    {"A aborts", "A\n", 1, ""},
    {"an a among other characters aborts", "xay\n", 1, ""},
    {"other characters go on", "xyz \t\n", 0, ""},
    {"end of input aborts", "", 1, ""},
    {"end of input after text aborts", "x", 1, ""},
    {"end of input after an a aborts", "a", 1, ""},
    {"one line only is read", "\na\nmore", 0, "a\nmore"},
    {"the a after the newline is not this answer", "x\nA\n", 0, "A\n"},
};

TEST(UserPause, AnswersThroughStandardInput)
{
    for (int writing : {1, 0}) {
        for (const pause_case &c : PAUSE_CASES) {
            SCOPED_TRACE(std::string(c.name) + (writing ? " (write)" : " (read)"));
            const char *prompt = writing ? WRITE_PROMPT : READ_PROMPT;
            test_process::result r = test_process::run_child(
                [writing] { return prompt_then_echo_rest(writing); }, {{prompt, c.input}}, 10000);
            ASSERT_FALSE(r.timed_out) << "no prompt before the read; output so far: " << r.out;
            EXPECT_EQ(std::string(prompt) + "|" + c.rest, r.out);
            EXPECT_EQ(c.result, r.status);
            EXPECT_EQ("", r.err);
        }
    }
}

} // namespace
