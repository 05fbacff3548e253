// The window programs started where no display can be opened: each says so
// with its own name and the display's name, and ends with status 1 at once
// instead of waiting in a window nobody sees.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/format/test_process.h"

namespace {

struct no_display_case {
    const char *program;
    const char *display; // null: DISPLAY unset
    const char *message;
};

TEST(NoDisplay, IsAnErrorAtOnce)
{
    const no_display_case rows[] = {
        {WKERFA_PATH, nullptr, "wkerfa: cannot open display \"(unset)\"\n"},
        {WMENDRA_PATH, nullptr, "wmendra: cannot open display \"(unset)\"\n"},
        {WKERFA_PATH, "", "wkerfa: cannot open display \"(unset)\"\n"},
        // No server listens on a socket under this name.
        {WMENDRA_PATH, "unix:65001", "wmendra: cannot open display \"unix:65001\"\n"},
    };
    for (const no_display_case &row : rows) {
        SCOPED_TRACE(std::string(row.program) + " DISPLAY=" + (row.display ? row.display : "(unset)"));
        test_process::result r = test_process::run_child(
            [&]() {
                unsetenv("KERFA_HEADLESS");
                if (row.display)
                    setenv("DISPLAY", row.display, 1);
                else
                    unsetenv("DISPLAY");
                execl(row.program, row.program, nullptr);
                return 127;
            },
            {}, 5000); // a hang shows as a time-out
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, row.message);
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
