// kerfa run as a process: its arguments, texts, exit statuses and failures,
// and the disk prompt answered through standard input. Every run starts in a
// directory of the same inputs; afterwards the inputs must be as they were and
// the only new files the pieces the run was to leave.
#include <cstring>
#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "testing/read_seam.h"
#include "tests/split/kerfa_support.h"

namespace {

using namespace kerfa_test;
namespace fs = std::filesystem;

const std::string FOX = "The quick brown fox jumps over a lazy dog"; // 41 bytes
const std::string CHANGED = "Input file changed during the split\n";

// The inputs of every run.
class KerfaRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        make_input(dir / "abcdefgh", text_bytes(FOX));
        make_input(dir / "empty", {});
        make_input(dir / "noread", text_bytes(FOX));
        ASSERT_EQ(0, chmod((dir / "noread").c_str(), 0200));
        fs::create_directory(dir / "adir");
        make_socket(dir / "sock");
        inputs = snapshot();
    }

    static void make_socket(const std::string &path)
    {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size());
        ASSERT_EQ(0, bind(fd, reinterpret_cast<struct sockaddr *>(&address), sizeof address));
        close(fd);
    }

    // Every file in the directory, by name, with its bytes and mode.
    std::map<std::string, std::pair<bytes, fs::perms>> snapshot() const
    {
        std::map<std::string, std::pair<bytes, fs::perms>> files;
        for (const auto &entry : fs::recursive_directory_iterator(dir.path())) {
            std::string name = fs::relative(entry.path(), dir.path());
            bytes data = entry.is_regular_file() ? test_files::read_file(entry.path()) : bytes{};
            files[name] = {data, entry.symlink_status().permissions()};
        }
        return files;
    }

    // The files that are new since SetUp; the inputs must be untouched.
    std::vector<std::string> new_files() const
    {
        std::vector<std::string> added;
        auto now = snapshot();
        for (const auto &[name, file] : inputs) {
            auto it = now.find(name);
            if (it == now.end())
                ADD_FAILURE() << name << " is gone";
            else
                EXPECT_TRUE(it->second == file) << name << " was changed";
        }
        for (const auto &[name, file] : now)
            if (!inputs.count(name))
                added.push_back(name);
        return added;
    }

    temp_dir dir;
    std::map<std::string, std::pair<bytes, fs::perms>> inputs;
};

struct cli_case {
    const char *name;
    std::vector<std::string> args;
    std::string input;   // all of standard input
    std::string out;     // standard output, exactly, up to the usage text
    bool usage;          // the usage and information texts follow
    int status;
    int pieces;          // p.001 ... that the run leaves, each complete
    uint32_t data_per_piece;
};

std::string not_a_size(const std::string &text)
{
    return "Chunksize \"" + text + "\" is not a size.\n" + USAGE.substr(USAGE.find("A size is"),
                                                                       USAGE.find("the /P switch") - USAGE.find("A size is"));
}

const uint32_t ONE_PIECE = 2147483646 - 76 - 8; // the largest D for an 8-character name

const cli_case CLI_CASES[] = {
    {"no arguments", {}, "", "", true, 20, 0, 0},
    {"two arguments", {"abcdefgh", "p"}, "", "", true, 20, 0, 0},
    {"five arguments", {"abcdefgh", "p", "100", "/P", "x"}, "", "", true, 20, 0, 0},
    {"chunksize abc", {"abcdefgh", "p", "abc"}, "", "Chunksize is too small\n", true, 20, 0, 0},
    {"chunksize 50", {"abcdefgh", "p", "50"}, "", "Chunksize is too small\n", true, 20, 0, 0},
    {"chunksize 85 leaves no data", {"abcdefgh", "p", "85"}, "", "Chunksize is too small\n", true, 20, 0, 0},
    {"chunksize -1000", {"abcdefgh", "p", "-1000"}, "", "Chunksize is too small\n", true, 20, 0, 0},
    {"chunksize far below the 32-bit range", {"abcdefgh", "p", "-99999999999999"}, "", "Chunksize is too small\n",
     true, 20, 0, 0},
    {"chunksize too small is checked before the input", {"nothere", "p", "10"}, "", "Chunksize is too small\n",
     true, 20, 0, 0},
    {"chunksize 86 gives 2 data bytes a piece", {"abcdefgh", "p", "86"}, "", sizes(41, 21), false, 0, 21, 2},
    {"blanks and a sign", {"abcdefgh", "p", " +100"}, "", sizes(41, 3), false, 0, 3, 16},
    {"k is 1024", {"abcdefgh", "p", "1k"}, "", sizes(41, 1), false, 0, 1, 940},
    {"kB is 1000: 0.1kB is no size", {"abcdefgh", "p", "0.1kB"}, "", not_a_size("0.1kB"), false, 20, 0, 0},
    {"a medium by name", {"abcdefgh", "p", "DOS720"}, "", sizes(41, 1), false, 0, 1, 730100 - 84},
    {"a suffix beyond 2^31 is held", {"abcdefgh", "p", "3G"}, "", sizes(41, 1), false, 0, 1, ONE_PIECE},
    {"trailing text is refused", {"abcdefgh", "p", "100kb"}, "", not_a_size("100kb"), false, 20, 0, 0},
    {"trailing text is refused before the input", {"nothere", "p", "100 x"}, "", not_a_size("100 x"), false, 20, 0,
     0},
    {"chunksize beyond 2^31 is held, not wrapped", {"abcdefgh", "p", "2147483648"}, "", sizes(41, 1), false, 0, 1,
     ONE_PIECE},
    {"huge chunksize gives one piece", {"abcdefgh", "p", "99999999999999"}, "", sizes(41, 1), false, 0, 1, ONE_PIECE},
    {"a base name too long for the host's names: the last piece's is named", {"abcdefgh", std::string(252, 'p'), "100"}, "",
     "The piece name \"" + std::string(252, 'p') + ".003\" would be longer than the 255 bytes a file name may have.\n",
     false, 20, 0, 0},
    {"missing input", {"nothere", "p", "100"}, "", "File not found\n", false, 20, 0, 0},
    {"input is a directory", {"adir", "p", "100"}, "", "File is a directory\n", false, 20, 0, 0},
    {"input without read permission", {"noread", "p", "100"}, "", "File is not readable\n", false, 20, 0, 0},
    {"input that is a socket", {"sock", "p", "100"}, "", "File is not a regular file\n", false, 20, 0, 0},
    {"input that is a device", {"/dev/zero", "p", "100"}, "", "File is not a regular file\n", false, 20, 0, 0},
    {"piece that cannot be created", {"abcdefgh", "nodir/p", "100"}, "",
     sizes(41, 3) + "Output file \"nodir/p.001\" could not be opened\n", false, 20, 0, 0},
    {"empty input", {"empty", "p", "100"}, "", sizes(0, 0), false, 0, 0, 0},
    {"empty input with /P: nothing to prompt for", {"empty", "p", "100", "/P"}, "", sizes(0, 0), false, 0, 0, 0},
    {"/P prompts before every piece", {"abcdefgh", "p", "100", "/P"}, "\n\n\n",
     sizes(41, 3) + prompt("p.001") + prompt("p.002") + prompt("p.003"), false, 0, 3, 16},
    {"/p is /P", {"abcdefgh", "p", "100", "/p"}, "\nx\n\n",
     sizes(41, 3) + prompt("p.001") + prompt("p.002") + prompt("p.003"), false, 0, 3, 16},
    {"/P with no input aborts before the first piece", {"abcdefgh", "p", "100", "/P"}, "",
     sizes(41, 3) + prompt("p.001") + "User-abort.\n", false, 20, 0, 16},
    {"/P answered a at the second piece", {"abcdefgh", "p", "100", "/P"}, "\na\n",
     sizes(41, 3) + prompt("p.001") + prompt("p.002") + "User-abort.\n", false, 20, 1, 16},
    {"/P answered xAy at the third piece", {"abcdefgh", "p", "100", "/P"}, "\n\nxAy\n",
     sizes(41, 3) + prompt("p.001") + prompt("p.002") + prompt("p.003") + "User-abort.\n", false, 20, 2, 16},
    {"/P with input ending after one answer", {"abcdefgh", "p", "100", "/P"}, "\n",
     sizes(41, 3) + prompt("p.001") + prompt("p.002") + "User-abort.\n", false, 20, 1, 16},
    {"/X after the chunksize is ignored", {"abcdefgh", "p", "100", "/X"}, "a\n", sizes(41, 3), false, 0, 3, 16},
    {"/PX is not /P", {"abcdefgh", "p", "100", "/PX"}, "a\n", sizes(41, 3), false, 0, 3, 16},
};

TEST_F(KerfaRun, Table)
{
    for (const cli_case &c : CLI_CASES) {
        SCOPED_TRACE(c.name);
        test_process::result r = run_kerfa(dir, c.args, {{"", c.input}});
        ASSERT_FALSE(r.timed_out);
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.err);
        if (c.usage) {
            ASSERT_EQ(c.out + USAGE, r.out.substr(0, c.out.size() + USAGE.size()));
            // The maker's notice ends the information text.
            std::string notice = r.out.substr(c.out.size() + USAGE.size());
            EXPECT_FALSE(notice.empty());
            EXPECT_EQ('\n', notice.back());
        } else {
            EXPECT_EQ(c.out, r.out);
        }

        auto expected = c.pieces ? expected_set("abcdefgh", text_bytes(FOX), "p", c.data_per_piece)
                                 : std::vector<std::pair<std::string, bytes>>{};
        expected.resize((size_t)c.pieces);
        std::vector<std::string> names;
        for (const auto &[name, data] : expected) {
            names.push_back(name);
            EXPECT_EQ(data, test_files::read_file(dir / name)) << name;
        }
        EXPECT_EQ(names, new_files());
        for (const std::string &name : names)
            fs::remove(dir / name);
    }
}

// Each answer is written only once its prompt has arrived: a prompt still in
// the output buffer while kerfa waits would make the run time out.
TEST_F(KerfaRun, PromptIsOutBeforeTheWait)
{
    const std::string press = "<A><return> to abort.\n";
    test_process::result r =
        run_kerfa(dir, {"abcdefgh", "p", "100", "/P"}, {{press, "\n"}, {press, "\n"}, {press, "a\n"}});
    ASSERT_FALSE(r.timed_out) << "waited with the prompt unseen; output so far:\n" << r.out;
    EXPECT_EQ(sizes(41, 3) + prompt("p.001") + prompt("p.002") + prompt("p.003") + "User-abort.\n", r.out);
    EXPECT_EQ(20, r.status);
    EXPECT_EQ((std::vector<std::string>{"p.001", "p.002"}), new_files());
}

// The input shrinks while kerfa waits at the first prompt: the split sees
// that it is no longer the file it sized and writes no piece.
TEST_F(KerfaRun, InputGoneShortWhileWaiting)
{
    std::string input = dir / "abcdefgh";
    test_process::result r = run_kerfa(dir, {"abcdefgh", "p", "100", "/P"},
                                       {{"<A><return> to abort.\n", "\n", [&] { EXPECT_EQ(0, truncate(input.c_str(), 0)); }}});
    EXPECT_EQ(sizes(41, 3) + prompt("p.001") + CHANGED, r.out);
    EXPECT_EQ(20, r.status);
    EXPECT_FALSE(fs::exists(dir / "p.001"));
}

// A read of the input that fails: the console splitter reports it by the
// count the read yielded, and the split stops with status 20.
TEST_F(KerfaRun, InputReadErrorStopsTheSplit)
{
    ASSERT_EQ(0, setenv(READ_ERROR_SEAM, "20", 1));
    test_process::result r = run_kerfa(dir, {"abcdefgh", "p", "100"});
    unsetenv(READ_ERROR_SEAM);
    EXPECT_EQ(sizes(41, 3) + "Input length = 0\n", r.out);
    EXPECT_EQ(20, r.status);
    auto expected = expected_set("abcdefgh", text_bytes(FOX), "p", 16);
    EXPECT_TRUE(expected[0].second == test_files::read_file(dir / "p.001"));
    EXPECT_FALSE(fs::exists(dir / "p.003"));
}

// The input cut short at a later prompt, after the first piece was copied
// from it: the split sees the change before the second piece and stops.
// Small and large inputs.
TEST_F(KerfaRun, InputCutShortAfterTheFirstPiece)
{
    bytes big(3000000);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (uint8_t)(i * 7 + i / 4093);
    make_input(dir / "bigfile1", big);
    inputs = snapshot();

    const struct {
        std::string input;
        bytes data;
        std::string size;
        uint32_t d;
        std::string out;
    } cases[] = {
        {"abcdefgh", text_bytes(FOX), "100", 16, sizes(41, 3)},
        {"bigfile1", big, "1000000", 999916, sizes(3000000, 4)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        std::string input = dir / c.input;
        test_process::result r = run_kerfa(
            dir, {c.input, "p", c.size, "/P"},
            {{"<A><return> to abort.\n", "\n"},
             {"<A><return> to abort.\n", "\n", [&] { EXPECT_EQ(0, truncate(input.c_str(), 0)); }}});
        EXPECT_EQ(c.out + prompt("p.001") + prompt("p.002") + CHANGED, r.out);
        EXPECT_EQ(20, r.status);
        auto expected = expected_set(c.input, c.data, "p", c.d);
        EXPECT_TRUE(expected[0].second == test_files::read_file(dir / "p.001"));
        EXPECT_FALSE(fs::exists(dir / "p.002"));
        fs::remove(dir / "p.001");
        make_input(input, c.data);
    }
    EXPECT_EQ(std::vector<std::string>{}, new_files());
}

// A pipe has no size to cut by: refused before anything is written.
TEST_F(KerfaRun, PipeIsNoInput)
{
    std::vector<std::string> args = {"-c", "head -c 5000 /dev/zero | \"$0\" /dev/stdin p 1000", KERFA_PROGRAM};
    test_process::result r = test_process::run_program("/bin/sh", args, dir.path(), {});
    EXPECT_EQ("File is not a regular file\n", r.out);
    EXPECT_EQ(20, r.status);
    EXPECT_TRUE(new_files().empty());
}

// With standard input closed, the input file must not become the console:
// the disk prompt meets the end of input and aborts before any piece.
TEST_F(KerfaRun, ClosedStandardInputAborts)
{
    std::vector<std::string> args = {"-c", "exec \"$0\" abcdefgh p 100 /P <&-", KERFA_PROGRAM};
    test_process::result r = test_process::run_program("/bin/sh", args, dir.path(), {});
    EXPECT_EQ(sizes(41, 3) + prompt("p.001") + "User-abort.\n", r.out);
    EXPECT_EQ(20, r.status);
    EXPECT_TRUE(new_files().empty());
}

// A piece that would be the input itself, under any name, is refused before
// it is opened; the pieces before it are written.
TEST_F(KerfaRun, NeverWritesOverTheInput)
{
    const bytes data = text_bytes(FOX);
    make_input(dir / "data.001", data);
    make_input(dir / "data.002", data);
    fs::create_hard_link(dir / "data.001", dir / "hard.001");
    fs::create_symlink("data.001", dir / "soft.001");
    inputs = snapshot();

    const struct {
        std::vector<std::string> args;
        std::string refused;
        std::vector<std::string> written;
    } cases[] = {
        {{"data.001", "data", "100"}, "data.001", {}},
        {{"./data.001", "data", "100"}, "data.001", {}},
        {{"data.001", "./data", "100"}, "./data.001", {}},
        {{"data.001", "hard", "100"}, "hard.001", {}},
        {{"data.001", "soft", "100"}, "soft.001", {}},
        {{"data.002", "data", "100"}, "data.002", {"data.001"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " into " + c.args[1]);
        test_process::result r = run_kerfa(dir, c.args);
        EXPECT_EQ(20, r.status);
        EXPECT_EQ(sizes(41, 3) + "Output file \"" + c.refused + "\" is the input file; it is not overwritten.\n",
                  r.out);
        // A piece written before the refusal is a new piece over an old file.
        for (const std::string &name : c.written) {
            EXPECT_EQ(expected_set(c.args[0], data, "data", 16)[0].second, test_files::read_file(dir / name));
            make_input(dir / name, data);
        }
        EXPECT_EQ(std::vector<std::string>{}, new_files());
    }
}

// A full disk: the pieces are symbolic links to /dev/full. The error is
// reported once, by number, and the split stops with status 20.
TEST_F(KerfaRun, FullDisk)
{
    bytes big(300000);
    for (size_t i = 0; i < big.size(); i++)
        big[i] = (uint8_t)(i * 131 + i / 251);
    make_input(dir / "bigfile1", big);
    fs::create_symlink("/dev/full", dir / "full.001");
    fs::create_symlink("/dev/full", dir / "late.002");
    inputs = snapshot();

    const struct {
        const char *name;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"a small piece fails as it is closed", {"abcdefgh", "full", "100"}, sizes(41, 3)},
        {"a large piece fails while its data is written", {"bigfile1", "full", "400000"}, sizes(300000, 1)},
        {"the second piece fails", {"abcdefgh", "late", "100"}, sizes(41, 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test_process::result r = run_kerfa(dir, c.args);
        EXPECT_EQ(c.out + "Output error = 28\n", r.out);
        EXPECT_EQ(20, r.status);
        std::vector<std::string> written;
        if (c.args[1] == "late") {
            written.push_back("late.001");
            EXPECT_EQ(expected_set("abcdefgh", text_bytes(FOX), "late", 16)[0].second,
                      test_files::read_file(dir / "late.001"));
        }
        EXPECT_EQ(written, new_files());
        for (const std::string &name : written)
            fs::remove(dir / name);
    }
}

} // namespace
