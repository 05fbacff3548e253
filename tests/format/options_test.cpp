// The option parser: a table of argument lists through a small program's
// option table (what is an option, what stays positional and in which order,
// what is refused), and the same parser in the four built programs: --help,
// -h and --version answer without a disk, a display or a prompt, an unknown
// option is refused, and "--" reaches a name that begins with "-".
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "format/options.h"
#include "tests/format/test_files.h"
#include "tests/format/test_process.h"

namespace {

// The sample rows carry the addresses of these two variables, so a parse reports its findings
// through them. Each case resets both before it parses.
int keep_given;
const char *name_value;

// No row count goes with the table, so the empty last row marks its end. A switch fills only the
// int pointer, and an option with a value names that value and fills only the string pointer. A
// letter of 0 means there is no short form.
const struct option_row SAMPLE_ROWS[] = {
    {"keep", 'k', nullptr, "keep something", &keep_given, nullptr},
    {"name", 0, "NAME", "use NAME", nullptr, &name_value},
    {},
};
const struct program_options SAMPLE = {"sample", "Usage: sample [OPTION]... WORD\n", SAMPLE_ROWS, "Notes.\n"};

// The last three option lines, -h, --version and --, have no row in the sample table: the parser
// adds them itself. The text is compared whole, so a change of spacing or wording in the parser's
// help must be made here too.
const std::string HELP = "Usage: sample [OPTION]... WORD\n"
                         "\n"
                         "Options:\n"
                         "  -k, --keep               keep something\n"
                         "      --name=NAME          use NAME\n"
                         "  -h, --help               show this help and exit\n"
                         "      --version            show the version and exit\n"
                         "  --                       end the options: every later word is an argument\n"
                         "\n"
                         "Notes.\n"
                         "\n"
                         "The manual: man sample\n";

// Refusals begin with argv[0], which the table test sets to "prog", while help and version text
// use the name in the option table, "sample". The two differ so that a mix-up shows.
std::string refused(const std::string &text)
{
    return "prog: " + text + "\nTry 'prog --help'.\n";
}

struct parse_case {
    const char *name;
    std::vector<std::string> args;
    // This also selects what is checked: with 1 the positional words, keep and value, with 0 only
    // out, err and status.
    int runs;                           // 1: the program goes on
    std::vector<std::string> positional; // when it runs
    int keep;
    // Null and "" are different answers: "--name=" gives an empty value, while null means the
    // option was never given.
    const char *value;                  // --name's value, or null
    std::string out;                    // when it ends at once
    std::string err;
    int status;
};

// Words are taken from left to right and the first one that ends the run decides: "--version
// --bogus" prints the version, but "--bogus --help" is refused. A value in the next word is taken
// whatever it looks like, so "--name --keep a" leaves keep at 0. A letter counts only as a word of
// its own, which is why "-kk" stays positional.
const parse_case PARSE_CASES[] = {
    {"no words", {}, 1, {}, 0, nullptr, "", "", 0},
    {"positional words in order", {"a", "b", "c"}, 1, {"a", "b", "c"}, 0, nullptr, "", "", 0},
    {"a switch anywhere", {"a", "--keep", "b"}, 1, {"a", "b"}, 1, nullptr, "", "", 0},
    {"a value after =", {"--name=x y", "a"}, 1, {"a"}, 0, "x y", "", "", 0},
    {"an empty value", {"a", "--name="}, 1, {"a"}, 0, "", "", "", 0},
    {"a value in the next word", {"--name", "--keep", "a"}, 1, {"a"}, 0, "--keep", "", "", 0},
    {"the last value wins", {"--name=1", "--name=2"}, 1, {}, 0, "2", "", "", 0},
    {"a row's letter", {"-k", "a"}, 1, {"a"}, 1, nullptr, "", "", 0},
    {"single-dash words stay positional", {"-", "-1000", "/P", "/p", "-x", "-kk"}, 1,
     {"-", "-1000", "/P", "/p", "-x", "-kk"}, 0, nullptr, "", "", 0},
    {"-- ends the options", {"a", "--", "--keep", "--", "-h"}, 1, {"a", "--keep", "--", "-h"}, 0, nullptr, "", "",
     0},
    {"options before -- still count", {"--keep", "--", "--name=x"}, 1, {"--name=x"}, 1, nullptr, "", "", 0},
    {"--help", {"a", "--help"}, 0, {}, 0, nullptr, HELP, "", 0},
    {"-h", {"-h"}, 0, {}, 0, nullptr, HELP, "", 0},
    {"--version", {"--version", "--bogus"}, 0, {}, 0, nullptr, std::string("sample ") + KERFA_VERSION + "\n", "",
     0},
    {"an unknown option", {"a", "--bogus", "--help"}, 0, {}, 0, nullptr, "", refused("unknown option '--bogus'"),
     20},
    {"no abbreviations", {"--kee"}, 0, {}, 0, nullptr, "", refused("unknown option '--kee'"), 20},
    {"an unknown option with a value", {"--bogus=1"}, 0, {}, 0, nullptr, "", refused("unknown option '--bogus=1'"),
     20},
    {"a value for a switch", {"--keep=1"}, 0, {}, 0, nullptr, "", refused("option takes no value: '--keep=1'"), 20},
    {"a missing value", {"a", "--name"}, 0, {}, 0, nullptr, "", refused("option needs a value: '--name'"), 20},
    {"-- is no option name", {"--=x"}, 0, {}, 0, nullptr, "", refused("unknown option '--=x'"), 20},
};

TEST(OptionParser, Table)
{
    for (const parse_case &c : PARSE_CASES) {
        SCOPED_TRACE(c.name);
        test_process::result r = test_process::run_child(
            [&]() {
                std::vector<std::string> words = {"prog"};
                words.insert(words.end(), c.args.begin(), c.args.end());
                // The pointers are taken only once words is complete, because a growing vector may
                // move its strings and leave earlier pointers dangling. The parser gets writable
                // words, as main would.
                std::vector<char *> argv;
                for (std::string &w : words)
                    argv.push_back(w.data());
                argv.push_back(nullptr);
                int argc = (int)words.size();
                keep_given = 0;
                name_value = nullptr;
                int status = -1;
                // The added 100 tells an end reported by the parser from any other exit: help
                // gives 100 and a refusal 120, while a parser that called exit itself would give a
                // bare 0 or 20. A status left unset shows as 99.
                if (!parse_options(&argc, argv.data(), &SAMPLE, &status))
                    return status + 100;
                // What the program goes on with, one word a line.
                std::printf("keep=%d value=%s\n", keep_given, name_value ? name_value : "(none)");
                // The parser removes the options in place and must end the shortened list again.
                // For "prog a --keep b" argc falls from 4 to 3, and argv[3] must then be null. The
                // extra line printed otherwise breaks the comparison of the output.
                if (argv[argc] != nullptr)
                    std::printf("argv not ended\n");
                for (int i = 1; i < argc; i++)
                    std::printf("[%s]\n", argv[i]);
                return 0;
            },
            {});
        ASSERT_FALSE(r.timed_out);
        if (c.runs) {
            std::string expected =
                "keep=" + std::to_string(c.keep) + " value=" + (c.value ? c.value : "(none)") + "\n";
            for (const std::string &w : c.positional)
                expected += "[" + w + "]\n";
            EXPECT_EQ(expected, r.out);
            EXPECT_EQ("", r.err);
            EXPECT_EQ(0, r.status);
        } else {
            EXPECT_EQ(c.out, r.out);
            EXPECT_EQ(c.err, r.err);
            EXPECT_EQ(c.status + 100, r.status);
        }
    }
}

// ---- The four programs -------------------------------------------------------

struct program {
    const char *name;
    const char *path;
};

// The order matters: the test of dash names takes kerfa at 0 and mendra at 1 by index, and treats
// everything from 2 on as a window program.
const program PROGRAMS[] = {
    {"kerfa", KERFA_PROGRAM},
    {"mendra", MENDRA_PROGRAM},
#ifdef WKERFA_PROGRAM
    {"wkerfa", WKERFA_PROGRAM},
    {"wmendra", WMENDRA_PROGRAM},
#endif
};

// Runs a program without a display and with standard input at its end, in dir.
test_process::result run(const program &p, const std::vector<std::string> &args, const std::string &dir)
{
    return test_process::run_child(
        [&]() {
            unsetenv("DISPLAY");
            unsetenv("KERFA_HEADLESS");
            // The change of directory comes before execv, so a relative program path would be
            // looked up inside dir. A status of 126 means dir could not be entered, and 127 that
            // the program could not be started, since execv returns only on failure.
            if (chdir(dir.c_str()) != 0)
                return 126;
            std::vector<char *> argv = {const_cast<char *>(p.path)};
            for (const std::string &a : args)
                argv.push_back(const_cast<char *>(a.c_str()));
            argv.push_back(nullptr);
            execv(p.path, argv.data());
            return 127;
        },
        {});
}

TEST(ProgramOptions, HelpVersionAndUnknown)
{
    test_files::temp_dir dir;
    for (const program &p : PROGRAMS) {
        const std::string name = p.name;
        for (const char *help : {"--help", "-h"}) {
            SCOPED_TRACE(name + " " + help);
            test_process::result r = run(p, {help}, dir.path());
            ASSERT_FALSE(r.timed_out);
            EXPECT_EQ(0, r.status);
            EXPECT_EQ("", r.err);
            // Position 0 means that the output starts with the usage line. The searches below
            // begin with a newline to pin their text to the start of a line.
            EXPECT_EQ(0u, r.out.find("Usage: " + name + " [OPTION]... ")) << r.out;
            EXPECT_NE(std::string::npos, r.out.find("\n  -h, --help ")) << r.out;
            EXPECT_NE(std::string::npos, r.out.find("\n      --version ")) << r.out;
            EXPECT_NE(std::string::npos, r.out.find("\nThe manual: man " + name + "\n")) << r.out;
        }
        {
            SCOPED_TRACE(name + " --version");
            test_process::result r = run(p, {"--version"}, dir.path());
            EXPECT_EQ(name + " " + KERFA_VERSION + "\n", r.out);
            EXPECT_EQ("", r.err);
            EXPECT_EQ(0, r.status);
        }
        for (const char *word : {"--bogus", "--help=yes"}) {
            SCOPED_TRACE(name + " " + word);
            // After the words of a run, so that the whole line is read first.
            test_process::result r = run(p, {"a", "b", "100", word}, dir.path());
            // "--help" is a known switch, so "--help=yes" is refused for its value and not as
            // unknown. Only that message has a colon before the quoted word.
            std::string why = std::string(word) == "--bogus" ? "unknown option" : "option takes no value:";
            EXPECT_EQ(std::string(p.path) + ": " + why + " '" + word + "'\nTry '" + p.path + " --help'.\n", r.err);
            EXPECT_EQ("", r.out);
            EXPECT_EQ(20, r.status);
        }
        // The refused command lines held complete arguments for a run, so an empty directory shows
        // that no work began before the refusal.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << name << " left a file";
    }
}

// A name that begins with "-" is reached after "--": kerfa splits "-in" into
// "-p.001", mendra joins "-p" into "-out", and the window programs go on to
// look for a display.
TEST(ProgramOptions, DashNamesAfterTheEnd)
{
    test_files::temp_dir dir;
    test_files::write_file(dir / "-in", test_files::text_bytes("a few bytes of data"));
    // The input is 19 bytes, which fit in one piece at a size of 1000. The join below reads the
    // piece this run leaves in dir, so the two must stay in this order.
    test_process::result split = run(PROGRAMS[0], {"--", "-in", "-p", "1000"}, dir.path());
    EXPECT_EQ("File size = 19\nNumber of chunks = 1\n", split.out);
    EXPECT_EQ(0, split.status);
    test_process::result join = run(PROGRAMS[1], {"--", "-p", "-out"}, dir.path());
    EXPECT_EQ("", join.err);
    EXPECT_EQ(0, join.status) << join.out;
    EXPECT_EQ(test_files::read_file(dir / "-in"), test_files::read_file(dir / "-out"));
    for (size_t i = 2; i < std::size(PROGRAMS); i++) {
        SCOPED_TRACE(PROGRAMS[i].name);
        test_process::result r = run(PROGRAMS[i], {"--", "--not-an-option"}, dir.path());
        // Reaching the display error with status 1 shows that the word got past the parser, which
        // would have ended with 20. The "(unset)" comes from run removing DISPLAY.
        EXPECT_EQ(std::string(PROGRAMS[i].name) + ": cannot open display \"(unset)\"\n", r.err);
        EXPECT_EQ(1, r.status);
    }
}

} // namespace
