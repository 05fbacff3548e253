// The console dialogues that settle the output name, driven through standard
// input: confirming a stored name, typing a new one, replacing a file, a
// missing piece, and names that would overwrite a piece of the set.
#include "tests/join/support.h"

#include "testing/read_seam.h"
#include "format/chunk_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

const std::string DATA = "hello";
const std::string ABORT = "Join aborted.\n";
const std::string ASK = "Please enter a new name: ";

std::string about(const std::string &file)
{
    return "About to create '" + file + "', okay? (y/n)\n";
}

std::string replace(const std::string &file)
{
    return "Output file \"" + file + "\" already exists.\nDo you want to replace it (y/n)?";
}

std::string is_piece(const std::string &file)
{
    return "Output file \"" + file + "\" is a piece of the set; it is not overwritten.\n";
}

// A piece of a set of count pieces of DATA each, with its time stamp.
std::string plain_set_piece(uint32_t secs, uint32_t unit, uint32_t count)
{
    return piece({info_of((uint32_t)DATA.size() * count, count, unit, 0, secs), name("x"), body(DATA), chks(DATA)});
}

using files = std::vector<std::pair<std::string, std::string>>;

struct dialogue_case {
    const char *name;
    files setup;                         // besides base.001, which stores dir/out.txt
    std::vector<std::string> args;
    std::string input;
    std::string out;
    int status;
    std::string file;                    // the file to look at afterwards
    std::optional<std::string> content;  // what it holds, or absent
};

void PrintTo(const dialogue_case &row, std::ostream *os)
{
    *os << row.name;
}

const std::string A = about("out.txt");
const files OLD = {{"out.txt", "old"}};

std::vector<dialogue_case> dialogue_cases()
{
    const std::string unnamed = piece({info(1, 0), body(DATA), chks(DATA)});
    const std::string long_name = plain_piece(1, 0, std::string(4097, 'n'), DATA);
    const std::string longest_name = plain_piece(1, 0, std::string(4096, 'n'), DATA);
    const std::vector<std::string> base = {"base"};
    const std::vector<std::string> later =
        placed({plain_piece(2, 0, "out.txt", DATA), plain_piece(2, 1, "out.txt", DATA)});
    return {
        {"confirm_y", {}, base, "y\n", A, 0, "out.txt", DATA},
        {"confirm_Y", {}, base, "Y\n", A, 0, "out.txt", DATA},
        {"confirm_yes_counts_as_y", {}, base, "yes\n", A, 0, "out.txt", DATA},
        {"confirm_end_of_input", {}, base, "", A + ABORT, 20, "out.txt", std::nullopt},
        {"confirm_n", {}, base, "n\nnew.txt\n", A + ASK, 0, "new.txt", DATA},
        {"confirm_empty_line", {}, base, "\nnew.txt\n", A + ASK, 0, "new.txt", DATA},
        {"confirm_other_answer", {}, base, "q\nnew.txt\n", A + ASK, 0, "new.txt", DATA},
        {"name_empty_line_asks_again", {}, base, "n\n\nnew.txt\n", A + ASK + ASK, 0, "new.txt", DATA},
        {"name_of_one_character", {}, base, "n\nz\n", A + ASK, 0, "z", DATA},
        {"name_one_character_at_end", {}, base, "n\nz", A + ASK + ASK + "\n" + ABORT, 20, "z", std::nullopt},
        {"name_illegal", {}, base, "n\na+b\nnew.txt\n", A + ASK + "Illegal name.\n" + ASK, 0, "new.txt", DATA},
        {"name_end_of_input", {}, base, "n\n", A + ASK + "\n" + ABORT, 20, "out.txt", std::nullopt},
        {"exists_y_replaces_without_confirming", OLD, base, "y\n", replace("out.txt"), 0, "out.txt", DATA},
        {"exists_other_answer_asks_again", OLD, base, "q\nY\n", replace("out.txt") + replace("out.txt"), 0,
         "out.txt", DATA},
        {"exists_n_asks_a_name", OLD, base, "n\nnew.txt\n", replace("out.txt") + ASK, 0, "out.txt", "old"},
        {"exists_n_new_name_exists_too", {{"out.txt", "old"}, {"other", "x"}}, base, "N\nother\ny\n",
         replace("out.txt") + ASK + replace("other"), 0, "other", DATA},
        {"exists_end_of_input", OLD, base, "", replace("out.txt") + ABORT, 20, "out.txt", "old"},
        {"cannot_delete", {{"out.txt/keep", "k"}}, base, "y\n",
         replace("out.txt") + "The file could not be deleted.\n" + replace("out.txt") + ABORT, 20, "out.txt/keep",
         "k"},
        {"stored_illegal_not_offered", {{"base.001", plain_piece(1, 0, "a;b", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"stored_too_long_not_used", {{"base.001", long_name}}, base, "new.txt\n", ASK, 0, "new.txt", DATA},
        {"stored_longest_offered", {{"base.001", longest_name}}, base, "", about(std::string(4096, 'n')) + ABORT, 20,
         "new.txt", std::nullopt},
        {"stored_directory_not_offered", {{"base.001", plain_piece(1, 0, "dir/", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"stored_backslash_end_not_offered", {{"base.001", plain_piece(1, 0, "name\\", DATA)}}, base, "new.txt\n",
         ASK, 0, "new.txt", DATA},
        {"stored_utf8_offered", {{"base.001", plain_piece(1, 0, "docs/R\xC3\xA9sum\xC3\xA9 2024.pdf", DATA)}}, base, "y\n",
         about("R\xC3\xA9sum\xC3\xA9 2024.pdf"), 0, "R\xC3\xA9sum\xC3\xA9 2024.pdf", DATA},
        {"stored_four_byte_utf8_offered", {{"base.001", plain_piece(1, 0, "\xF0\x9F\x93\xA6.tar", DATA)}}, base, "y\n",
         about("\xF0\x9F\x93\xA6.tar"), 0, "\xF0\x9F\x93\xA6.tar", DATA},
        {"stored_latin1_not_offered", {{"base.001", plain_piece(1, 0, "R\xE9sum\xE9", DATA)}}, base, "new.txt\n", ASK,
         0, "new.txt", DATA},
        {"stored_overlong_not_offered", {{"base.001", plain_piece(1, 0, "a\xC0\xAF" "b", DATA)}}, base, "new.txt\n", ASK,
         0, "new.txt", DATA},
        {"stored_cut_utf8_not_offered", {{"base.001", plain_piece(1, 0, "caf\xC3", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"stored_del_not_offered", {{"base.001", plain_piece(1, 0, "a\x7F", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"stored_dot_dot_not_offered", {{"base.001", plain_piece(1, 0, "..", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"stored_dot_not_offered", {{"base.001", plain_piece(1, 0, "dir/.", DATA)}}, base, "new.txt\n", ASK, 0,
         "new.txt", DATA},
        {"typed_utf8_taken", {}, base, "n\nDonn\xC3\xA9\x65s.bin\n", A + ASK, 0, "Donn\xC3\xA9\x65s.bin", DATA},
        {"typed_invalid_utf8_illegal", {}, base, "n\nDonn\xE9\x65s.bin\nnew.txt\n", A + ASK + "Illegal name.\n" + ASK,
         0, "new.txt", DATA},
        {"typed_control_illegal", {}, base, "n\na\x1B[0m\nnew.txt\n", A + ASK + "Illegal name.\n" + ASK, 0, "new.txt",
         DATA},
        {"base_too_long_for_the_host", {}, {std::string(252, 'b')}, "",
         "The piece name \"" + std::string(252, 'b') + ".001\" would be longer than the 255 bytes a file name may have.\n",
         20, "out.txt", std::nullopt},
        {"body_before_name", {{"base.001", unnamed}}, base, "new.txt\n", "BODY chunk appears before NAME chunk\n" + ASK,
         0, "new.txt", DATA},
        {"later_body_without_output",
         {{"base.001", piece({info(2, 0)})}, {"base.002", piece({info(2, 1), body(DATA), chks(DATA)})}}, base,
         "new.txt\n", ASK, 0, "new.txt", DATA},
        {"given_name_replaced_without_question", OLD, {"base", "out.txt"}, "", "", 0, "out.txt", DATA},
        {"given_name_cannot_open_gives_up", {}, {"base", "no/out"}, "",
         "Could not open output file \"no/out\"\n" + ASK + "\n" + ABORT, 20, "new.txt", std::nullopt},
        {"given_name_cannot_open_asks", {}, {"base", "no/out"}, "new.txt\n",
         "Could not open output file \"no/out\"\n" + ASK, 0, "new.txt", DATA},
        {"given_name_is_a_piece", {}, {"base", "./base.001"}, "", is_piece("./base.001"), 20, "base.001",
         plain_piece(1, 0, "dir/out.txt", DATA)},
        {"stored_name_is_a_piece", {{"base.001", plain_piece(1, 0, "base.001", DATA)}}, base, "new.txt\n",
         is_piece("base.001") + ASK, 0, "base.001", plain_piece(1, 0, "base.001", DATA)},
        {"typed_name_is_a_later_piece",
         {{"base.001", later[0]}, {"base.002", later[1]}}, base,
         "n\nbase.002\nnew.txt\n", about("out.txt") + ASK + is_piece("base.002") + ASK, 0, "new.txt", DATA + DATA},
        {"missing_piece_abort", {{"base.001", plain_piece(2, 0, "x", DATA)}}, {"base", "out"}, "\nxa\n",
         "Please insert disk to read 'base.002' from.\nPress <return> to continue, or <A><return> to abort.\n"
         "Please insert disk to read 'base.002' from.\nPress <return> to continue, or <A><return> to abort.\n"
         "Could not open file 'base.002' for input\n" + ABORT,
         20, "out", std::nullopt},
    };
}

class Dialogues : public JoinTest, public ::testing::WithParamInterface<dialogue_case> {};

TEST_P(Dialogues, Settle)
{
    const dialogue_case &row = GetParam();
    write("base.001", plain_piece(1, 0, "dir/out.txt", DATA));
    for (const auto &[file, bytes] : row.setup) {
        std::filesystem::create_directories(std::filesystem::path(path(file)).parent_path());
        write(file, bytes);
    }
    run_result result = mendra(row.args, row.input);
    EXPECT_EQ(result.out, row.out);
    EXPECT_EQ(result.status, row.status);
    if (row.content)
        EXPECT_EQ(read(row.file), *row.content);
    else
        EXPECT_FALSE(exists(row.file));
}

INSTANTIATE_TEST_SUITE_P(Table, Dialogues, ::testing::ValuesIn(dialogue_cases()),
                         [](const auto &row) { return std::string(row.param.name); });

// An empty directory in the output name's place is never deleted to make
// room: only files are, as MS-DOS deleted them.
TEST_F(JoinTest, AnEmptyDirectoryIsNotDeleted)
{
    write("base.001", plain_piece(1, 0, "dir/out.txt", DATA));
    std::filesystem::create_directories(path("out.txt"));
    run_result result = mendra({"base"}, "y\n");
    EXPECT_EQ(result.out, replace("out.txt") + "The file could not be deleted.\n" + replace("out.txt") + ABORT);
    EXPECT_EQ(result.status, 20);
    EXPECT_TRUE(std::filesystem::is_directory(path("out.txt")));
}

// Each question is out before mendra waits for its answer, so the dialogues
// work through a pipe: every answer here is sent only once its prompt has
// arrived, and a prompt left in the buffer would stall the run.
TEST_F(JoinTest, PromptsArriveBeforeTheirAnswersAreRead)
{
    const std::string disk = "Please insert disk to read 'base.002' from.\n"
                             "Press <return> to continue, or <A><return> to abort.\n";
    write("base.001", plain_piece(2, 0, "dir/out.txt", DATA));
    write("out2", "old");
    run_result result = mendra_answering({"base"}, {{"(y/n)\n", "n\n"},
                                                    {ASK, "out2\n"},
                                                    {"(y/n)?", "y\n"},
                                                    {"abort.\n", "\n"},
                                                    {"abort.\n", "A\n"}});
    EXPECT_FALSE(result.timed_out);
    EXPECT_EQ(result.out,
              A + ASK + replace("out2") + disk + disk + "Could not open file 'base.002' for input\n" + ABORT);
    EXPECT_EQ(result.status, 20);
    // The old file was to be replaced by a whole join only.
    EXPECT_EQ(read("out2"), "old");
}

// Return at the disk prompt tries the piece again: here it has been put in
// place meanwhile.
TEST_F(JoinTest, MissingPieceIsReadOnceInPlace)
{
    write("base.001", plain_piece(2, 0, "x", DATA));
    auto insert_disk = [&] { write("base.002", piece({info_at(2, 1, (uint32_t)DATA.size()), name("x"), body("more")})); };
    run_result result = mendra_answering({"base", "out"}, {{"abort.\n", "\n", insert_disk}});
    EXPECT_EQ(result.out, "Please insert disk to read 'base.002' from.\n"
                          "Press <return> to continue, or <A><return> to abort.\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read("out"), DATA + "more");
}

// Only the part behind the last ':', '/' or '\' is offered.
TEST_F(JoinTest, StoredNameLosesItsDirectory)
{
    const std::pair<std::string, std::string> names[] = {
        {"C:\\DATA\\REPORT.TXT", "REPORT.TXT"},
        {"dh0:work/archive.lha", "archive.lha"},
        {"/x", "x"},
        {"plain", "plain"},
    };
    for (const auto &[stored, offered] : names) {
        write("base.001", plain_piece(1, 0, stored, DATA));
        EXPECT_EQ(mendra({"base"}).out, about(offered) + ABORT) << stored;
    }
}

// Another name for a piece (a hard link) is the piece all the same.
TEST_F(JoinTest, LinkToAPieceIsRefused)
{
    std::string bytes = plain_piece(2, 0, "x", DATA);
    write("base.001", bytes);
    write("base.002", plain_piece(2, 1, "x", DATA));
    ASSERT_EQ(link(path("base.002").c_str(), path("link").c_str()), 0);
    run_result result = mendra({"base", "link"});
    EXPECT_EQ(result.out, is_piece("link"));
    EXPECT_EQ(result.status, 20);
    EXPECT_EQ(read("base.002"), plain_piece(2, 1, "x", DATA));
}

// The protection bits of the split file reach the output after a good join only.
TEST_F(JoinTest, ReadOnlyBitOnlyAfterAGoodJoin)
{
    struct stat st;
    write("good.001", piece({info(1, 0, 4), body(DATA)}));
    EXPECT_EQ(mendra({"good", "good"}).status, 0);
    ASSERT_EQ(stat(path("good").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // A failed join leaves the old file as it was, bits and all.
    write("bad.001", piece({info(2, 0, 4), body(DATA)}));
    write("bad.002", "not a piece");
    write("bad", "old");
    EXPECT_EQ(mendra({"bad", "bad"}).status, 20);
    ASSERT_EQ(stat(path("bad").c_str(), &st), 0);
    EXPECT_NE(st.st_mode & 0200, 0u);
    EXPECT_EQ(read("bad"), "old");
}

// The stored time stamp reaches the output only with --keep-time, after a
// join that reached its end (clean or warned), never when it is 0, and
// before the protection bits (a read-only output gets it all the same).
TEST_F(JoinTest, KeepTime)
{
    const uint32_t stamp = 1000000000; // 2001-09-09
    struct row {
        const char *name;
        std::vector<std::string> pieces;
        std::vector<std::string> options;
        int status;
        bool stamped;
    } rows[] = {
        {"without the option", {plain_set_piece(stamp, 0, 1)}, {}, 0, false},
        {"clean", {plain_set_piece(stamp, 0, 1)}, {"--keep-time"}, 0, true},
        {"read-only output", {piece({info_of(5, 1, 0, 4, stamp), body(DATA)})}, {"--keep-time"}, 0, true},
        {"warned", {piece({info_of(9, 1, 0, 0, stamp), body(DATA)})}, {"--keep-time"}, 5, true},
        {"stored 0", {plain_set_piece(0, 0, 1)}, {"--keep-time"}, 0, false},
        {"failed", {plain_set_piece(stamp, 0, 2), "not a piece"}, {"--keep-time"}, 20, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        std::filesystem::remove(path("out"));
        for (size_t i = 0; i < r.pieces.size(); i++)
            write("base.00" + std::to_string(i + 1), r.pieces[i]);
        std::vector<std::string> args = r.options;
        args.push_back("base");
        args.push_back("out");
        EXPECT_EQ(mendra(args).status, r.status);
        struct stat st;
        // A failed join leaves no file to stamp.
        if (r.status == 20) {
            EXPECT_FALSE(exists("out"));
        } else {
            ASSERT_EQ(stat(path("out").c_str(), &st), 0);
            EXPECT_EQ(st.st_mtime == (time_t)stamp, r.stamped);
            chmod(path("out").c_str(), 0644);
        }
        for (size_t i = 0; i < r.pieces.size(); i++)
            std::filesystem::remove(path("base.00" + std::to_string(i + 1)));
    }
    // An output that is no regular file keeps its times, and the join is clean.
    write("base.001", plain_set_piece(stamp, 0, 1));
    EXPECT_EQ(mendra({"--keep-time", "base", "/dev/null"}).status, 0);
}

TEST_F(JoinTest, UsageOnWrongArguments)
{
    const std::string usage = "\nThis program puts the pieces back together.\n"
                              "Run the program \"kerfa\" for more information.\n"
                              "Mendra is made by the kerfa project and may be copied freely.\n\n"
                              "Usage: " MENDRA_PATH " basename [outputname]\n";
    for (const std::vector<std::string> &args : {std::vector<std::string>{}, {"a", "b", "c"}}) {
        run_result result = mendra(args);
        EXPECT_EQ(result.out, usage);
        EXPECT_EQ(result.status, 20);
    }
}

TEST_F(JoinTest, ProgramCarriesItsVersionTag)
{
    std::ifstream program(MENDRA_PATH, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(program)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("$VER: mendra 1.0.1 (11.5.92)"), std::string::npos);
}

} // namespace

namespace {

// mendra started with standard input closed, through the shell.
run_result mendra_without_stdin(const std::string &dir, const std::vector<std::string> &args)
{
    std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" <&-", MENDRA_PATH};
    shell.insert(shell.end(), args.begin(), args.end());
    return test_process::run_program("/bin/sh", shell, dir, {});
}

} // namespace

// No output is opened, and so none truncated, before there is data for it: a
// missing, foreign or damaged first piece leaves a named output as it was,
// and a set without data creates no file.
TEST_F(JoinTest, OutputIsOpenedOnlyAtTheFirstData)
{
    const std::string kept = "the only copy of something";
    const struct {
        const char *name;
        std::vector<std::string> pieces;
        std::string out;
    } rows[] = {
        {"no first piece", {}, "Please insert disk to read 'base.001' from.\n"
                               "Press <return> to continue, or <A><return> to abort.\n"
                               "Could not open file 'base.001' for input\n" + ABORT},
        {"not a piece", {"some text, no piece"}, "Not a kerfa file.\n" + ABORT},
        {"damaged before its data", {piece({info(1, 1), body(DATA)})}, "This is NOT the first chunk\n" + ABORT},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(path("base.001"));
        if (!row.pieces.empty())
            write("base.001", row.pieces[0]);
        write("keep.txt", kept);
        run_result result = mendra({"base", "keep.txt"});
        EXPECT_EQ(result.out, row.out);
        EXPECT_EQ(result.status, 20);
        EXPECT_EQ(read("keep.txt"), kept);
    }

    write("base.001", piece({info(1, 0), name("new.txt"), chks("")}));
    run_result result = mendra({"base"}, "y\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(exists("new.txt"));
    EXPECT_FALSE(exists("new"));
}

// An output that cannot be created and a user who gives up naming another:
// the join fails, it does not end as a success that wrote nothing.
TEST_F(JoinTest, UncreatableOutputFailsWhenTheUserGivesUp)
{
    write("base.001", plain_piece(1, 0, "x", DATA));
    run_result result = mendra({"base", "nodir/out"});
    EXPECT_EQ(result.out, "Could not open output file \"nodir/out\"\nPlease enter a new name: \n" + ABORT);
    EXPECT_EQ(result.status, 20);
}

// With standard input closed, the first piece opened must not become the
// console: the questions meet the end of input and give up.
TEST_F(JoinTest, ClosedStandardInputGivesUp)
{
    write("disk.001", plain_piece(1, 0, "stored.txt", DATA));
    run_result result = mendra_without_stdin(dir, {"disk"});
    EXPECT_EQ(result.out, "About to create 'stored.txt', okay? (y/n)\n" + ABORT);
    EXPECT_EQ(result.status, 20);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"disk.001"});
}

// A read error is not the end of the file: the system's text, then the abort.
TEST_F(JoinTest, ReadErrorFailsTheJoin)
{
    write("base.001", plain_piece(2, 0, "x", DATA));
    write("base.002", plain_piece(2, 1, "x", DATA));
    // 48: the NAME chunk's header of the first piece.
    setenv(READ_ERROR_SEAM, "48", 1);
    run_result result = mendra({"base", "out"});
    unsetenv(READ_ERROR_SEAM);
    EXPECT_EQ(result.out, "Input error: " + std::string(std::strerror(EIO)) + "\n" + ABORT);
    EXPECT_EQ(result.status, 20);
}
