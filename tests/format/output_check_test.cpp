// Standard output checked at exit in the four built programs: a report that
// could not be written (standard output on /dev/full, or closed) ends the
// program with status 20 and "Output error: ..." on standard error, whatever
// the program would have answered; a program that wrote nothing there is not
// failed.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/format/test_files.h"
#include "tests/format/test_process.h"

namespace {

struct full_case {
    const char *name;
    const char *program;
    std::vector<std::string> args;
    int status;
    int closed;  // standard output closed rather than on /dev/full
};

// The program run in dir with standard output on /dev/full, or closed.
test_process::result run_on_full(const char *program, const std::vector<std::string> &args, const std::string &dir,
                                 int closed)
{
    return test_process::run_child(
        [&]() {
            if (closed ? close(1) != 0 : dup2(open("/dev/full", O_WRONLY), 1) != 1)
                return 126;
            if (chdir(dir.c_str()) != 0)
                return 126;
            std::vector<char *> argv;
            argv.push_back(const_cast<char *>(program));
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(program, argv.data());
            return 127;
        },
        {});
}

TEST(OutputCheck, FullStandardOutputFails)
{
    std::vector<full_case> rows = {
        {"kerfa splits and reports", KERFA_PROGRAM, {"in", "p", "1100"}, 20, 0},
        {"kerfa --help", KERFA_PROGRAM, {"--help"}, 20, 0},
        {"kerfa usage, already a failure", KERFA_PROGRAM, {}, 20, 0},
        {"mendra --version", MENDRA_PROGRAM, {"--version"}, 20, 0},
        // A join of the first row's pieces into a named output prints
        // nothing: nothing failed.
        {"mendra joins without a word", MENDRA_PROGRAM, {"p", "out"}, 0, 0},
        {"kerfa --help, closed", KERFA_PROGRAM, {"--help"}, 20, 1},
        {"mendra --list, closed", MENDRA_PROGRAM, {"--list", "p"}, 20, 1},
        {"mendra joins without a word, closed", MENDRA_PROGRAM, {"p", "out2"}, 0, 1},
        // Data for standard output that is closed is refused before a piece is read.
        {"mendra into closed standard output", MENDRA_PROGRAM, {"p", "-"}, 20, 1},
#ifdef WKERFA_PROGRAM
        {"wkerfa --help", WKERFA_PROGRAM, {"--help"}, 20, 0},
        {"wmendra --version", WMENDRA_PROGRAM, {"--version"}, 20, 0},
        {"wmendra --version, closed", WMENDRA_PROGRAM, {"--version"}, 20, 1},
#endif
    };
    test_files::temp_dir dir;
    test_files::write_file(dir / "in", test_files::bytes(3000, 'x'));
    for (const full_case &row : rows) {
        SCOPED_TRACE(row.name);
        test_process::result r = run_on_full(row.program, row.args, dir.path(), row.closed);
        EXPECT_EQ(r.status, row.status);
        std::string text = "Output error: " + std::string(std::strerror(row.closed ? EBADF : ENOSPC)) + "\n";
        if (row.status == 20)
            EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "");
    }
}

} // namespace
