// Splits through the window, end to end: the pieces against those kerfa
// writes for the same input name (and joined by mendra), the progress bars
// and the disk prompts on a removable drive, Cancel and the other inputs
// that arrive while a split runs, and the failures that end the run or the
// program.
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>

#include "format/stuff.h"
#include "split/split_recovery.h"
#include "platform/dos/rtl.h"
#include "testing/read_seam.h"
#include "tests/win/split/wkerfa_fixture.h"
#include "win/shell/layout.h"
#include "win/shell/shell.h"

namespace {

class Split : public WkerfaTest {
protected:
    void split(const std::string &input_dir, const std::string &input_name, const std::string &output_dir,
               const std::string &base, const std::string &chunk)
    {
        choose(0, input_dir, input_name);
        choose(3, output_dir, base);
        set_chunk(chunk);
        accept();
    }

    // The message boxes shown, by their texts.
    std::vector<std::string> box_texts() const
    {
        std::vector<std::string> texts;
        for (const ModalRecord &m : driver_modals())
            texts.push_back(m.text);
        return texts;
    }

    // C:\SUB\DATA.BIN for wkerfa, and for kerfa a host file literally
    // named so (kerfa is given the same name string), both of one time.
    void make_inputs(const std::string &data)
    {
        write("c/SUB/DATA.BIN", data);
        std::filesystem::create_directories(host("k"));
        write("k/C:\\SUB\\DATA.BIN", data);
        struct utimbuf times = {1000000000, 1000000000};
        ASSERT_EQ(utime(host("c/SUB/DATA.BIN").c_str(), &times), 0);
        ASSERT_EQ(utime(host("k/C:\\SUB\\DATA.BIN").c_str(), &times), 0);
    }

    int64_t size_of(const std::string &below) const
    {
        struct stat status;
        return stat(host(below).c_str(), &status) == 0 ? (int64_t)status.st_size : -1;
    }
};

// C:\SUB\DATA.BIN is 15 characters: D = 1024 - 76 - 15 - 1 = 932, so 2501
// bytes make pieces of 932, 932 and 637 data bytes.
const size_t DATA_SIZE = 2501;
const int64_t FULL_PIECE = 1024;

TEST_F(Split, PiecesAreKerfasAndMendraJoinsThem)
{
    const std::string data = sample_bytes(DATA_SIZE, 1);
    ASSERT_NO_FATAL_FAILURE(make_inputs(data));

    split("C:\\SUB\\", "DATA.BIN", "C:\\", "OUT.001", "1024");
    EXPECT_TRUE(driver_modals().empty()); // a fixed drive: no prompts, and no reports
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(progress_window, 0);
    ASSERT_TRUE(exists("c/OUT.003"));
    EXPECT_FALSE(exists("c/OUT.004"));

    test_process::result kerfa = test_process::run_program(KERFA_PATH, {"C:\\SUB\\DATA.BIN", "OUT", "1024"}, host("k"), {});
    ASSERT_EQ(kerfa.status, 0) << kerfa.out;
    for (const char *piece : {"OUT.001", "OUT.002", "OUT.003"}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(size_of(std::string("c/") + piece), size_of(std::string("k/") + piece));
        EXPECT_TRUE(read(std::string("c/") + piece) == read(std::string("k/") + piece));
    }
    EXPECT_EQ(size_of("c/OUT.001"), FULL_PIECE);

#ifdef MENDRA_PATH
    test_process::result mendra = test_process::run_program(MENDRA_PATH, {"OUT", host("joined")}, host("c"), {});
    ASSERT_EQ(mendra.status, 0) << mendra.out;
    EXPECT_TRUE(read("joined") == data);
#endif
}

// A split that ended cleanly shows its pieces in the output list and says
// in the output directory's place what it did, until that pane is used.
TEST_F(Split, AfterTheSplitThePiecesShowAndOneLineSaysSo)
{
    write("c/SUB/DATA.BIN", sample_bytes(DATA_SIZE, 4));
    choose(0, "C:\\SUB\\", "DATA.BIN");
    choose(3, "C:\\", "*.001");
    retype(3, "OUT");
    set_chunk("1024");
    accept();
    ASSERT_TRUE(exists("c/OUT.003"));
    EXPECT_TRUE(driver_modals().empty());
    std::vector<std::string> listed = driver_list(control(4));
    for (const char *piece : {"OUT.001", "OUT.002", "OUT.003"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), piece), listed.end()) << piece;
    EXPECT_EQ(driver_text(control(7)), "3 pieces written");
    retype(3, "*.001");
    EXPECT_EQ(driver_text(control(7)), "C:\\");
}

// File > Recovery files...: a count the box refuses keeps it open with the
// reason, a good one is kept, and the split then writes the recovery files
// kerfa --recovery writes for the same input name, byte for byte.
TEST_F(Split, RecoveryFilesFromTheFileMenuAreKerfas)
{
    ASSERT_NO_FATAL_FAILURE(make_inputs(sample_bytes(DATA_SIZE, 2)));

    // The box stays open for the test to type into; the refusal is answered.
    driver_on_modal([](const ModalRecord &box) { return box.message_box ? IDOK : 0; });
    ASSERT_TRUE(driver_menu(main, "File", "Recovery files..."));
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].template_name, "RECOVERYBOX");
    HWND box = driver_modals()[0].window;
    for (const char *count : {"x", "2"}) {
        SetDlgItemText(box, 10, count);
        driver_click(GetDlgItem(box, IDOK));
    }
    ASSERT_EQ(box_texts().size(), 2u); // the box, the refusal of x; 2 closed it
    EXPECT_EQ(box_texts()[1], "The number of recovery files \"x\" is not a number from 0 to 32768.\n");
    EXPECT_EQ(recovery_count, 2u);
    driver_on_modal(nullptr);

    split("C:\\SUB\\", "DATA.BIN", "C:\\", "OUT.001", "1024");
    ASSERT_TRUE(exists("c/OUT.003"));
    test_process::result kerfa =
        test_process::run_program(KERFA_PATH, {"--recovery", "2", "C:\\SUB\\DATA.BIN", "OUT", "1024"}, host("k"), {});
    ASSERT_EQ(kerfa.status, 0) << kerfa.out;
    for (const char *file : {"OUT.001", "OUT.003", "OUT.r01", "OUT.r02"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(exists(std::string("c/") + file));
        EXPECT_TRUE(read(std::string("c/") + file) == read(std::string("k/") + file));
    }
    EXPECT_FALSE(exists("c/OUT.r03"));
    recovery_count = 0;
}

// The program's DOS paths and local-heap buffers are its own while it
// runs: the next test in this process starts with neither.
TEST_F(Split, ProcessWideSwitchesAreSetBackWhenTheProgramEnds)
{
    void *(*heap_alloc)(uint32_t) = buffer_alloc;
    write("c/SUB/DATA.BIN", sample_bytes(DATA_SIZE, 3));
    split("C:\\SUB\\", "DATA.BIN", "C:\\", "OUT.001", "1024");
    ASSERT_TRUE(exists("c/OUT.003"));
    EXPECT_EQ(driver_end(task), 0);
    EXPECT_EQ(rtl_dos_paths, nullptr);
    EXPECT_EQ(buffer_alloc, heap_alloc);
}

TEST_F(Split, ProgressAndDiskPromptsOnARemovableDrive)
{
    write("c/SUB/DATA.BIN", sample_bytes(DATA_SIZE, 2));
    std::vector<std::string> states;
    HWND progress = 0;
    // Before each piece the box shows over the progress window: its upper
    // half shows the pieces done so far, its lower half is empty again.
    driver_on_modal([&](const ModalRecord &box) {
        progress = progress_window;
        RECT client;
        GetClientRect(progress, &client);
        int16_t cw = fixed_metrics.tmAveCharWidth, ch = fixed_metrics.tmHeight;
        place bar = progress_bar(client.right, client.bottom, cw, ch);
        int upper = bar.y + bar.height / 4, lower = bar.y + (3 * bar.height) / 4;
        std::string state = box.caption + "|" + box.text;
        for (int percent : {0, 33, 66}) {
            int edge = bar.x + bar_extent(percent, bar.width);
            if (percent > 0)
                state += driver_pixel(progress, edge - 2, upper) == RGB(0, 0, 0) ? " black" : " white";
            state += driver_pixel(progress, edge + 2, upper) == RGB(0, 0, 0) ? " black" : " white";
        }
        state += driver_pixel(progress, bar.x + 2, lower) == RGB(255, 255, 255) ? " empty" : " filled";
        states.push_back(state);
        EXPECT_EQ(box.type, (UINT)(MB_OK | MB_ICONINFORMATION));
        if (states.size() == 2) {
            EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/headless_progress.png"));
        }
        return IDOK;
    });
    driver_record_messages(1);
    split("C:\\SUB\\", "DATA.BIN", "A:\\", "OUT", "1024");
    driver_record_messages(0);

    EXPECT_EQ(states, (std::vector<std::string>{
                          "Kerfa File Message|Please insert disk 1\n white white white white white empty",
                          "Kerfa File Message|Please insert disk 2\n black black white white white empty",
                          "Kerfa File Message|Please insert disk 3\n black black black black white empty",
                      }));
    ASSERT_TRUE(exists("a/OUT.003"));
    // The prompts moved the focus into the progress window; once that is gone
    // the focus is back on the ring, so the keyboard works without a click.
    EXPECT_EQ(driver_focus(), control(focus_id));

    // After every piece: the piece bar back to 0 of its (B + buffersize) /
    // buffersize blocks, then the pieces done.
    std::vector<std::pair<int, int>> after;
    for (const MessageRecord &m : driver_messages())
        if (m.hwnd == progress && (m.message == PROGRESS_TOTAL || (m.message == PROGRESS_PIECE && m.wParam == 0)))
            after.push_back({m.message == PROGRESS_TOTAL ? (int)m.wParam : 0, (int)m.lParam});
    EXPECT_EQ(after, (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {0, 2}, {2, 3}, {0, 1}, {3, 3}}));
}

// More pieces than the 16-bit wParam counts: C:\BIG.BIN (10 characters)
// gives D = 938, so 938 × 65536 bytes make 65536 pieces. The overall bar
// must only grow and end full, never wrap back to empty.
TEST_F(Split, MorePiecesThanSixteenBitsCountKeepTheOverallBarGrowing)
{
    const uint32_t pieces = 65536;
    write("c/BIG.BIN", sample_bytes(938 * pieces, 7));
    driver_record_messages(1);
    split("C:\\", "BIG.BIN", "D:\\", "OUT", "1024");
    driver_record_messages(0);
    ASSERT_TRUE(exists("d/OUT.65536"));
    int32_t last = -1, steps = 0;
    for (const MessageRecord &m : driver_messages()) {
        if (m.message != PROGRESS_TOTAL)
            continue;
        steps++;
        int32_t percent = (int32_t)m.wParam * 100 / m.lParam;
        ASSERT_GE(percent, last) << "step " << steps;
        last = percent;
    }
    EXPECT_EQ(steps, (int32_t)pieces);
    EXPECT_EQ(last, 100);
}

// The piece bar grows as one grey run however it is repainted block by
// block: no column that an earlier block's repaint skipped stays white.
// Time passes between the blocks, as the bar's repaints are paced by it.
TEST_F(Split, ThePieceBarGrowsWithoutGaps)
{
    write("c/DATA.BIN", sample_bytes(3000000, 5));
    std::string row;
    driver_record_messages(1);
    driver_on_peek([&] {
        if (!row.empty() || !progress_window)
            return;
        driver_advance(7);
        uint32_t blocks_done = 0;
        for (const MessageRecord &m : driver_messages())
            if (m.hwnd == progress_window && m.message == PROGRESS_PIECE && m.wParam > blocks_done)
                blocks_done = m.wParam;
        if (blocks_done < 80)
            return;
        RECT client;
        GetClientRect(progress_window, &client);
        place bar = progress_bar(client.right, client.bottom, fixed_metrics.tmAveCharWidth, fixed_metrics.tmHeight);
        int lower = bar.y + (3 * bar.height) / 4;
        for (int x = bar.x + 1; x < bar.x + bar.width - 1; x++)
            row += driver_pixel(progress_window, x, lower) == RGB(192, 192, 192) ? 'g' : 'w';
    });
    split("C:\\", "DATA.BIN", "D:\\", "OUT", "3100000");
    driver_record_messages(0);
    ASSERT_TRUE(exists("d/OUT.001"));
    ASSERT_FALSE(row.empty());
    size_t first_white = row.find('w');
    ASSERT_NE(first_white, std::string::npos);
    EXPECT_GT(first_white, row.size() / 2);
    EXPECT_EQ(row.find('g', first_white), std::string::npos) << row;
}

// The piece bar is repainted at most about 60 times a second of the
// display's clock, however many blocks pass: 92 blocks of one piece. (The
// pump does not idle before every block, so the clock moves less often.)
TEST_F(Split, PieceBarRepaintsArePacedByTheClock)
{
    struct Case {
        uint32_t ms_per_peek;
        int fewest, most; // paints of the progress window
    };
    const Case cases[] = {{0, 1, 3}, {8, 15, 40}, {20, 30, 95}};
    write("c/DATA.BIN", sample_bytes(3000000, 5));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms_per_peek);
        driver_on_peek([&] {
            if (progress_window)
                driver_advance(c.ms_per_peek);
        });
        driver_record_messages(1);
        split("C:\\", "DATA.BIN", "D:\\", "OUT", "3100000");
        driver_record_messages(0);
        driver_on_peek(nullptr);
        ASSERT_TRUE(exists("d/OUT.001"));
        HWND progress = 0;
        int paints = 0;
        for (const MessageRecord &m : driver_messages()) {
            if (m.message == PROGRESS_PIECE)
                progress = m.hwnd;
            if (progress && m.hwnd == progress && m.message == WM_PAINT)
                paints++;
        }
        EXPECT_GE(paints, c.fewest);
        EXPECT_LE(paints, c.most);
    }
}

// What arrives through the pump while the second of three pieces is being
// copied, after its first block: pieces of 100000 bytes carry D = 99908 data
// bytes in four blocks of at most 32767.
const size_t LONG_DATA = 250000;
const int64_t LONG_PIECE = 100000, LONG_LAST = 76 + 16 + 50184, HEADER_AND_CHKS = 76 + 16;

struct busy_row {
    const char *name;
    std::function<void(HWND main)> act;
    int whole;   // pieces written whole; the next one is cut short at a block unless all three are
    int ended;   // the program ended (status 0) once the split returned
    int asked;   // the quit asked "Stop the split?" first
    int answer;  // and was answered so
};

const std::string STOPPED = "The split was stopped after 2 of 3 pieces, the last one cut short.\nThe set is incomplete.\n";

void PrintTo(const busy_row &row, std::ostream *out)
{
    *out << row.name;
}

class WhileBusy : public Split, public ::testing::WithParamInterface<busy_row> {};

TEST_P(WhileBusy, TheSplitAndTheProgram)
{
    const busy_row &row = GetParam();
    write("c/SUB/DATA.BIN", sample_bytes(LONG_DATA, 3));
    int acted = 0;
    driver_on_peek([&] {
        if (acted || !progress_window)
            return;
        int first_done = 0;
        for (const MessageRecord &m : driver_messages()) {
            if (m.hwnd != progress_window)
                continue;
            if (m.message == PROGRESS_TOTAL && m.wParam == 1)
                first_done = 1;
            if (first_done && m.message == PROGRESS_PIECE && m.wParam == 2) {
                acted = 1;
                row.act(main);
                return;
            }
        }
    });
    driver_on_modal([&row](const ModalRecord &box) { return box.type & MB_YESNO ? row.answer : IDOK; });
    driver_record_messages(1);
    split("C:\\SUB\\", "DATA.BIN", "C:\\", "OUT", "100000");
    driver_on_peek(nullptr);
    EXPECT_EQ(acted, 1);
    if (!row.ended) {
        EXPECT_EQ(driver_focus(), control(5)); // back on Accept, which was clicked
    }
    // A split stopped says so; one that went on to its end says nothing.
    std::vector<std::string> expected;
    if (row.asked)
        expected.push_back("Stop the split?");
    if (row.whole < 3)
        expected.push_back(STOPPED);
    EXPECT_EQ(box_texts(), expected);
    int totals = 0;
    for (const MessageRecord &m : driver_messages())
        totals += m.message == PROGRESS_TOTAL && m.lParam == 3;
    driver_record_messages(0);
    EXPECT_EQ(totals, row.whole == 3 ? 3 : row.whole + 1); // one run only
    if (row.ended)
        EXPECT_EQ(driver_wait_exit(task), 0);
    else
        EXPECT_EQ(driver_running(task), 1);

    const char *names[] = {"c/OUT.001", "c/OUT.002", "c/OUT.003"};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(names[i]);
        if (i < row.whole)
            EXPECT_EQ(size_of(names[i]), i < 2 ? LONG_PIECE : LONG_LAST);
        else if (i == row.whole) {
            // The header, the blocks read before the engine's next test, CHKS.
            int64_t data = size_of(names[i]) - HEADER_AND_CHKS;
            EXPECT_GT(data, 0);
            EXPECT_LT(data, LONG_PIECE - HEADER_AND_CHKS);
            EXPECT_EQ(data % 32767, 0);
        }
        else
            EXPECT_FALSE(exists(names[i]));
    }
#ifdef MENDRA_PATH
    if (row.whole < 3) {
        test_process::result mendra = test_process::run_program(MENDRA_PATH, {"OUT", host("joined")}, host("c"), {});
        EXPECT_EQ(mendra.status, 20) << mendra.out;
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, WhileBusy,
    ::testing::Values(
        busy_row{"ProgressCancel", [](HWND) { driver_click(driver_find(6, progress_window)); }, 1, 0, 0, 0},
        // The progress window's Cancel has the focus from the start: Escape
        // presses it, and so does Space after a Tab that leads nowhere else.
        busy_row{"ProgressEscape",
                 [](HWND) {
                     EXPECT_EQ(driver_focus(), driver_find(6, progress_window));
                     driver_key(VK_ESCAPE);
                 },
                 1, 0, 0, 0},
        busy_row{"ProgressTabSpace",
                 [](HWND) {
                     driver_key(VK_TAB);
                     driver_key(VK_SPACE);
                 },
                 1, 0, 0, 0},
        busy_row{"SecondAccept", [](HWND main) { driver_click(driver_find(5, main)); }, 3, 0, 0, 0},
        busy_row{"MainCancel", [](HWND main) { driver_click(driver_find(6, main)); }, 1, 1, 1, IDYES},
        // The menu's own loop would need the task that the hook holds: the
        // command comes as the menu sends it.
        busy_row{"MenuExit", [](HWND main) { PostMessage(main, WM_COMMAND, (WPARAM)IDM_EXIT, 0L); }, 1, 1, 1, IDYES},
        busy_row{"CloseBox", [](HWND main) { driver_close(main); }, 1, 1, 1, IDYES},
        // No: the split goes on to its end and the program stays.
        busy_row{"CloseBoxNo", [](HWND main) { driver_close(main); }, 3, 0, 1, IDNO},
        // The system's quit (a shutdown) asks nothing.
        busy_row{"Quit", [](HWND main) { PostMessage(main, WM_QUIT, 0, 0L); }, 1, 1, 0, 0}),
    [](const ::testing::TestParamInfo<busy_row> &p) { return std::string(p.param.name); });

// The display goes away while the second of three pieces is written: that
// piece is finished, none follows, no box could be shown, and the program
// ends with a failure. The set is incomplete but every piece in it whole.
TEST_F(Split, ALostDisplayEndsTheSplitAfterThePieceItWrites)
{
    ASSERT_NO_FATAL_FAILURE(make_inputs(sample_bytes(LONG_DATA, 5)));
    bool lost = false;
    driver_on_peek([&] {
        if (lost || !progress_window)
            return;
        int first_done = 0;
        for (const MessageRecord &m : driver_messages()) {
            first_done |= m.hwnd == progress_window && m.message == PROGRESS_TOTAL && m.wParam == 1;
            if (first_done && m.hwnd == progress_window && m.message == PROGRESS_PIECE && m.wParam == 2) {
                lost = true;
                driver_lose_display();
                return;
            }
        }
    });
    driver_record_messages(1);
    split("C:\\SUB\\", "DATA.BIN", "C:\\", "OUT", "100000");
    driver_on_peek(nullptr);
    driver_record_messages(0);
    ASSERT_TRUE(lost);
    EXPECT_EQ(driver_wait_exit(task), LOST_DISPLAY_STATUS);
    EXPECT_TRUE(box_texts().empty());
    EXPECT_FALSE(exists("c/OUT.003"));
    test_process::result kerfa = test_process::run_program(KERFA_PATH, {"C:\\SUB\\DATA.BIN", "OUT", "100000"}, host("k"), {});
    ASSERT_EQ(kerfa.status, 0) << kerfa.out;
    for (const char *piece : {"OUT.001", "OUT.002"}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(size_of(std::string("c/") + piece), LONG_PIECE);
        EXPECT_TRUE(read(std::string("c/") + piece) == read(std::string("k/") + piece));
    }
}

// The input shrinks while the pieces are written: the split says the input
// changed, not a stale system error, and the window stays.
TEST_F(Split, InputThatShrinksIsAChange)
{
    write("c/DATA.BIN", sample_bytes(100000, 3));
    bool cut = false;
    driver_on_peek([&] {
        if (!cut && progress_window) {
            cut = true;
            ASSERT_EQ(truncate(host("c/DATA.BIN").c_str(), 0), 0);
        }
    });
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    split("C:\\", "DATA.BIN", "C:\\", "OUT", "50000");
    driver_on_peek(nullptr);
    ASSERT_TRUE(cut);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].text, "Input file changed during the split\n");
    EXPECT_EQ(driver_running(task), 1);
}

// A read of the input that fails: the system's reason in a box, and the
// window stays.
TEST_F(Split, InputReadErrorIsReported)
{
    write("c/DATA.BIN", sample_bytes(100000, 3));
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    ASSERT_EQ(setenv(READ_ERROR_SEAM, "60000", 1), 0);
    split("C:\\", "DATA.BIN", "C:\\", "OUT", "50000");
    unsetenv(READ_ERROR_SEAM);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].text, "Input error: " + std::string(std::strerror(EIO)) + "\n");
    EXPECT_EQ(driver_running(task), 1);
}

TEST_F(Split, AnEmptyFileWritesNoPiece)
{
    write("c/EMPTY.DAT", "");
    split("C:\\", "EMPTY.DAT", "C:\\", "OUT", "1024");
    EXPECT_TRUE(driver_modals().empty());
    EXPECT_FALSE(exists("c/OUT.001"));
    EXPECT_EQ(progress_window, 0);
    EXPECT_EQ(driver_running(task), 1);
}

// Failures: those before the piece loop end the program with status 20,
// those inside it end the run and the window stays.
struct failure_row {
    const char *name;
    const char *input_dir, *input_name, *base;
    std::function<void(WkerfaTest &)> before_accept;
    const char *report;
    int status; // -1: the program goes on
};

void PrintTo(const failure_row &row, std::ostream *out)
{
    *out << row.name;
}

class Failures : public Split, public ::testing::WithParamInterface<failure_row> {};

TEST_P(Failures, ReportAndOutcome)
{
    const failure_row &row = GetParam();
    write("c/SUB/DATA.BIN", sample_bytes(DATA_SIZE, 5));
    write("c/DATA.001", sample_bytes(3000, 6));
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    choose(0, row.input_dir, row.input_name);
    choose(3, "C:\\", row.base);
    set_chunk("1024");
    row.before_accept(*this);
    accept();
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].caption, "Kerfa File Message");
    EXPECT_EQ(driver_modals()[0].text, row.report);
    if (row.status < 0)
        EXPECT_EQ(driver_running(task), 1);
    else
        EXPECT_EQ(driver_wait_exit(task), row.status);
    EXPECT_EQ(progress_window, 0);
}

void nothing_more(WkerfaTest &) {}

INSTANTIATE_TEST_SUITE_P(
    Cases, Failures,
    ::testing::Values(
        failure_row{"Directory", "C:\\", "SUB", "OUT", nothing_more, "File is a directory\n", 20},
        failure_row{"Vanished", "C:\\SUB\\", "DATA.BIN", "OUT",
                    [](WkerfaTest &test) { std::filesystem::remove(test.host("c/SUB/DATA.BIN")); },
                    "File not found 'C:\\SUB\\DATA.BIN'\n", 20},
        failure_row{"Unreadable", "C:\\SUB\\", "DATA.BIN", "OUT",
                    [](WkerfaTest &test) { chmod(test.host("c/SUB/DATA.BIN").c_str(), 0); }, "File is not readable\n", 20},
        failure_row{"NotARegularFile", "C:\\SUB\\", "DATA.BIN", "OUT",
                    [](WkerfaTest &test) {
                        std::string data = test.host("c/SUB/DATA.BIN");
                        std::filesystem::remove(data);
                        ASSERT_EQ(mkfifo(data.c_str(), 0600), 0);
                    },
                    "File is not a regular file\n", 20},
        failure_row{"PieceCannotBeCreated", "C:\\SUB\\", "DATA.BIN", "OUT",
                    [](WkerfaTest &test) { std::filesystem::create_directories(test.host("c/OUT.001")); },
                    "Output file \"C:\\OUT.001\" could not be opened\n", -1},
        failure_row{"PieceWouldBeTheInput", "C:\\", "DATA.001", "DATA", nothing_more,
                    "Output file \"C:\\DATA.001\" is the input file; it is not overwritten.\n", -1}),
    [](const ::testing::TestParamInfo<failure_row> &p) { return std::string(p.param.name); });

} // namespace
