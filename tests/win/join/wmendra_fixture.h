// What the window joiner's tests share: a scratch directory that is drive C:
// of the DOS layer, wmendra started on the headless display through the test
// driver, its controls by id, every message box it shows recorded (with the
// answers to give its question boxes), and the progress messages of a join.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "testing/test_driver.h"
#include "tests/join/support.h"

// A set of count pieces of the file data, the way the splitters cut it, with
// D data bytes per piece and the name stored.
std::vector<std::string> cut(const std::string &data, uint32_t d, const std::string &stored, uint32_t bits = 0);

// A progress message the engine sent: which bar, done and in all.
struct progress_step {
    UINT message; // PROGRESS_TOTAL or PROGRESS_PIECE
    WPARAM done;
    LPARAM all;
    bool operator==(const progress_step &) const = default;
};

class WmendraTest : public JoinTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts wmendra with drive C: at the scratch directory, its current
    // directory, and answers its boxes from then on; cmdline is what a file
    // manager hands it.
    void start(const char *cmdline = "");
    HWND control(int id) const;
    // Writes pieces base.001, base.002, ... (an empty string writes none),
    // placed as a splitter places them.
    void write_set(const std::string &base, const std::vector<std::string> &pieces) const;
    // Double-clicks an entry of the input list; types a name into a field
    // after emptying it.
    void choose(const char *entry) const;
    void type_into(int id, const char *text) const;
    // Presses Accept and records the progress messages of the work.
    void accept(void);
    // The progress messages of the work so far, while Accept runs.
    std::vector<progress_step> progress_so_far(void) const;
    // The texts of the message boxes shown since the last call.
    std::vector<std::string> messages(void);
    // The host path of a file in the scratch directory, found without
    // regard to case as the DOS layer finds it; empty when there is none.
    std::string host_file(const std::string &name) const;
    // The bytes of that file; empty when there is none.
    std::string read_file(const std::string &name) const;

    int task = 0;
    HWND main = 0;
    // Answers to the next question boxes (OK and Cancel, Yes and No);
    // IDCANCEL when none is left. A message box is always answered with OK.
    std::deque<int> answers;
    // Runs when a question box opens, before it is answered.
    std::function<void(const ModalRecord &)> on_question;
    std::vector<progress_step> progress;
    size_t seen = 0;
};
