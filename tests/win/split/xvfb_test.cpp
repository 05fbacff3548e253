// The real wkerfa in a real X window: Xvfb, the program started with a drive
// table (A: removable, the start directory; C: fixed, holding the input),
// names and the chunk size typed with xdotool, Accept pressed from the
// keyboard, the three disk prompts answered, and the pieces compared with
// kerfa's. Screenshots of the main window and of the progress window (under
// the first disk prompt) are kept in the build tree. Every step waits on
// what it needs (the focus, a box, a piece, pixels that stopped changing),
// never on the clock. A window manager's ping is answered while the program
// waits and while it works. Skipped without Xvfb, xdotool or ImageMagick's
// import.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/format/test_process.h"
#include "tests/win/split/sample_data.h"

namespace {

bool have(const char *tool)
{
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A command's standard output, its last newline removed.
std::string output_of(const std::string &command)
{
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Polls a condition every 50 ms; only a wait far past any slow machine's (two
// minutes) answers false.
template <class Condition> bool wait_for(Condition done)
{
    for (int tries = 0; tries < 2400; tries++) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class RealWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *tool : {"Xvfb", "xdotool", "import", "timeout"})
            if (!have(tool))
                GTEST_SKIP() << tool << " is not installed";
        char name[] = "/tmp/wkerfa_xvfb.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        work = name;
        std::filesystem::create_directories(work + "/floppy");
        std::filesystem::create_directories(work + "/disk");
        std::filesystem::create_directories(ARTEFACT_DIR);
        start_xvfb();
    }

    void TearDown() override
    {
        for (pid_t pid : {program, xvfb})
            if (pid > 0) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
        if (!work.empty())
            std::filesystem::remove_all(work);
    }

    void start_xvfb()
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        xvfb = fork();
        if (xvfb == 0) {
            dup2(fds[1], 3);
            int null_out = open("/dev/null", O_WRONLY);
            dup2(null_out, 1);
            dup2(null_out, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display = ":" + number;
    }

    void start_wkerfa()
    {
        std::string drives = "A=" + work + "/floppy,removable;C=" + work + "/disk,fixed";
        program = fork();
        if (program == 0) {
            setenv("DISPLAY", display.c_str(), 1);
            setenv("KERFA_DRIVES", drives.c_str(), 1);
            if (chdir((work + "/floppy").c_str()) != 0)
                _exit(127);
            execl(WKERFA_PATH, "wkerfa", nullptr);
            _exit(127);
        }
    }

    // The main window once it has the keyboard (no window manager: the
    // focus goes where it is set); empty when it never showed.
    std::string main_window()
    {
        std::string window = xdo("search --sync --onlyvisible --name '^Kerfa File$'");
        window = window.substr(0, window.find('\n'));
        if (window.empty() || !wait_for([&] {
                xdo("windowfocus " + window);
                return xdo("getwindowfocus") == window;
            }))
            return "";
        return window;
    }

    // xdotool on our display; answers its output.
    std::string xdo(const std::string &arguments)
    {
        return output_of("DISPLAY=" + display + " timeout 120 xdotool " + arguments + " 2>/dev/null");
    }

    // A screenshot once two in a row show the same pixels: the program has
    // painted what the steps before asked for.
    bool snapshot(const std::string &window, const std::string &file)
    {
        auto grab = [&](const std::string &to) {
            return std::system(("DISPLAY=" + display + " import -window " + window + " " + to).c_str()) == 0;
        };
        std::string shot = work + "/shot.rgb", again = work + "/again.rgb";
        if (!grab("rgb:" + shot))
            return false;
        bool settled = wait_for([&] {
            if (!grab("rgb:" + again))
                return false;
            bool same = slurp(shot) == slurp(again);
            std::filesystem::rename(again, shot);
            return same;
        });
        return settled && grab(std::string(ARTEFACT_DIR) + "/" + file);
    }

    // The field's old text selected and the new text typed over it.
    void retype(const std::string &text)
    {
        xdo("key End shift+Home");
        xdo("type --delay 20 '" + text + "'");
    }

    // C:\DATA.BIN into PIECE pieces of 1024 bytes, typed from the start's
    // focus in the input name field: Tab goes on to the chunk size, the
    // input list, the output name, the output list and Accept.
    void name_the_split()
    {
        retype("C:\\");
        retype("DATA.BIN");
        xdo("key Tab");
        retype("1024");
        xdo("key Tab Tab");
        retype("PIECE");
        xdo("key Tab Tab");
    }

    std::string work, display;
    pid_t xvfb = 0, program = 0;
};

TEST_F(RealWindow, TypedNamesAcceptAndThePieces)
{
    // C:\DATA.BIN is 11 characters: D = 1024 - 76 - 12 = 936; 2501 bytes
    // make three pieces.
    const std::string data = sample_bytes(2501, 7);
    std::filesystem::create_directories(work + "/k");
    for (const std::string &file : {work + "/disk/DATA.BIN", work + "/k/C:\\DATA.BIN"}) {
        std::ofstream(file, std::ios::binary) << data;
        struct utimbuf times = {1000000000, 1000000000};
        ASSERT_EQ(utime(file.c_str(), &times), 0);
    }

    start_wkerfa();
    std::string window = main_window();
    ASSERT_FALSE(window.empty()) << "no main window with the keyboard";

    name_the_split();
    EXPECT_TRUE(snapshot(window, "wkerfa_main.png"));

    xdo("key space");
    for (int disk = 1; disk <= 3; disk++) {
        std::string box = xdo("search --sync --onlyvisible --name '^Kerfa File Message$'");
        ASSERT_FALSE(box.empty()) << "no prompt for disk " << disk;
        box = box.substr(0, box.find('\n'));
        if (disk == 1) {
            // The whole screen: the box is a window of its own over the main one.
            EXPECT_TRUE(snapshot("root", "wkerfa_progress.png"));
        }
        xdo("windowfocus --sync " + box);
        xdo("key Return");
        ASSERT_TRUE(wait_for([&] { return xdo("search --onlyvisible --name '^Kerfa File Message$'") != box; }))
            << "the prompt for disk " << disk << " stayed";
    }

    const std::string last = work + "/floppy/PIECE.003";
    EXPECT_TRUE(wait_for([&] { return std::filesystem::exists(last) && std::filesystem::file_size(last) == 718; }));
    EXPECT_FALSE(std::filesystem::exists(work + "/floppy/PIECE.004"));

    test_process::result kerfa = test_process::run_program(KERFA_PATH, {"C:\\DATA.BIN", "PIECE", "1024"}, work + "/k", {});
    ASSERT_EQ(kerfa.status, 0) << kerfa.out;
    for (const char *piece : {"PIECE.001", "PIECE.002", "PIECE.003"}) {
        SCOPED_TRACE(piece);
        ASSERT_TRUE(std::filesystem::exists(work + "/floppy/" + piece));
        EXPECT_TRUE(slurp(work + "/floppy/" + piece) == slurp(work + "/k/" + piece));
    }
}

// A window manager pings the program to tell a busy one from a hung one:
// the answer comes while it waits for input and in the middle of a split
// (its first disk prompt up, the work's loop reading the events).
TEST_F(RealWindow, AnswersTheManagersPingWaitingAndWorking)
{
    std::ofstream(work + "/disk/DATA.BIN", std::ios::binary) << sample_bytes(2501, 7);
    start_wkerfa();
    std::string window = main_window();
    ASSERT_FALSE(window.empty()) << "no main window with the keyboard";
    auto ping = [&](const std::string &target) {
        return output_of("DISPLAY=" + display + " timeout 120 " X_PEER_PATH " ping " + target);
    };
    EXPECT_EQ(ping(window), "pong");

    name_the_split();
    xdo("key space");
    std::string box = xdo("search --sync --onlyvisible --name '^Kerfa File Message$'");
    ASSERT_FALSE(box.empty()) << "no prompt for the first disk";
    box = box.substr(0, box.find('\n'));
    EXPECT_EQ(ping(window), "pong");
    EXPECT_EQ(ping(box), "pong");
}

} // namespace
