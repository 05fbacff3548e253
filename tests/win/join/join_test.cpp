// The join behind Accept: progress as the blocks and pieces move it, the
// protection bits, the set read from .001 whatever piece was chosen, every
// check of the reader with its texts in message boxes, the disk prompt for a
// missing piece, outputs refused or replaced, and joins one after another.
#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>

#include "testing/read_seam.h"
#include "format/chunk_walk.h"
#include "format/piece.h"
#include "join/piece_reader.h"
#include "platform/dos/dos.h"
#include "tests/join/damaged_sets.h"
#include "tests/win/join/wmendra_fixture.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

namespace {

const std::string ABORT = "Join aborted.\n";
const std::string DATA = "hello"; // odd: a pad byte follows it
const std::string MORE = "world!";
const uint32_t READ_ONLY = 4;

std::string question(const std::string &piece_name)
{
    return "Please insert disk containing\nthe file \"" + piece_name + "\"\n";
}

bool writable(const std::string &file)
{
    struct stat st;
    return stat(file.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

class Join : public WmendraTest {
protected:
    // Starts the window, names the piece and the output, and presses Accept.
    void join(const char *chosen, const char *output)
    {
        start();
        type_into(0, chosen);
        type_into(2, output);
        messages(); // what the check of the chosen piece said
        accept();
    }
};

// The output pane moved to another folder after the piece proposed its
// name: typed (while typing, the folder's first letter passes through the
// pane as a plain name), typed with a closing backslash, or double-clicked.
// The proposed name stays, the field shows it once left, and the file is
// joined there.
TEST_F(Join, AFolderChosenForTheOutputKeepsTheProposedName)
{
    struct row {
        const char *how;
        std::function<void()> move;
    };
    const std::vector<row> rows = {
        {"typed", [this] { type_into(2, "C:\\SUB"); }},
        {"typed with a backslash", [this] { type_into(2, "C:\\SUB\\"); }},
        {"double-clicked", [this] { ASSERT_EQ(driver_dblclick_item(control(3), "[SUB]"), 1); }},
    };
    std::string source = content(3000);
    for (const row &r : rows) {
        SCOPED_TRACE(r.how);
        std::filesystem::remove_all(path("SUB"));
        std::filesystem::create_directories(path("SUB"));
        write_set("BASE", cut(source, 1000, "C:\\DATA\\REPORT.TXT"));
        start();
        choose("BASE.001");
        ASSERT_EQ(driver_text(control(2)), "REPORT.TXT");
        r.move();
        EXPECT_STREQ(out_dir, "C:\\SUB");
        EXPECT_STREQ(out_name, "REPORT.TXT");
        ASSERT_EQ(driver_click(control(0)), 1); // the output field is left
        EXPECT_EQ(driver_text(control(2)), "REPORT.TXT");
        messages();
        accept();
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(read("SUB/REPORT.TXT") == source);
        EXPECT_FALSE(std::filesystem::exists(path("REPORT.TXT")));
        driver_reset();
        ASSERT_EQ(dos_reset(("C=" + dir).c_str(), dir.c_str()), 1); // back at the root of C:
    }
}

// The progress messages of a join of pieces with these BODY lengths, moved
// in blocks of 32767 bytes, each piece moving the overall bar; a piece of
// one block leaves the piece bar alone.
std::vector<progress_step> steps_for(const std::vector<uint32_t> &lengths)
{
    std::vector<progress_step> steps;
    uint32_t units = (uint32_t)lengths.size();
    for (uint32_t unit = 0; unit < units; unit++) {
        uint32_t blocks = (lengths[unit] + 32767) / 32767;
        if (blocks > 1) {
            for (uint32_t n = 1; (n - 1) * 32767u < lengths[unit]; n++)
                steps.push_back({PROGRESS_PIECE, (WPARAM)n, (LPARAM)blocks});
            steps.push_back({PROGRESS_PIECE, 0, 1});
        }
        steps.push_back({PROGRESS_TOTAL, (WPARAM)(unit + 1), (LPARAM)units});
    }
    return steps;
}

// count pieces of one block each, numbered from 0, the last with the end marker.
std::vector<std::string> small_pieces(uint32_t stated_count, uint32_t count)
{
    std::vector<std::string> pieces;
    for (uint32_t unit = 0; unit < count; unit++)
        pieces.push_back(unit + 1 < count ? piece({info(stated_count, unit), body(DATA)})
                                          : piece({info(stated_count, unit), body(DATA), end_marker(1)}));
    return pieces;
}

TEST_F(Join, ThreePiecesWithProgressAndTheReadOnlyBit)
{
    // The first two BODYs are exact multiples of the block: their bar stops
    // short of full before it empties.
    std::string source = content(65534 * 2 + 1001);
    write_set("REPORT", cut(source, 65534, "C:\\DATA\\REPORT.TXT", READ_ONLY));
    start();
    choose("REPORT.001");
    EXPECT_EQ(driver_text(control(2)), "REPORT.TXT");
    accept();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(progress, steps_for({65534, 65534, 1001}));
    std::string joined = host_file("REPORT.TXT");
    ASSERT_FALSE(joined.empty());
    EXPECT_TRUE(read_file("REPORT.TXT") == source);
    EXPECT_FALSE(writable(joined));
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(progress_window, 0);
    EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/wmendra_joined.png"));
}

// The overall bar shows the pieces joined of the count, a thousand and more
// as well; only an open-ended set (count 0) cannot say how far it is and
// shows half. A piece that moves it by no percent sends nothing (the clock
// stands still here), so a set of thousands of small pieces is not slowed
// by a pump after each.
TEST_F(Join, OverallBarCountsEveryCountButAnOpenEndedOne)
{
    struct row {
        uint32_t count, pieces;
        std::vector<progress_step> expected;
    };
    const std::vector<row> rows = {
        {0, 2, {{PROGRESS_TOTAL, 1, 2}}},
        {1000, 10, {{PROGRESS_TOTAL, 10, 1000}}},
        {250, 9, {{PROGRESS_TOTAL, 3, 250}, {PROGRESS_TOTAL, 5, 250}, {PROGRESS_TOTAL, 8, 250}}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.count);
        std::filesystem::remove(path("OUT.DAT"));
        write_set("BASE", small_pieces(r.count, r.pieces));
        join("BASE.001", "OUT.DAT");
        EXPECT_TRUE(messages().empty());
        std::string joined;
        for (uint32_t i = 0; i < r.pieces; i++)
            joined += DATA;
        EXPECT_EQ(read_file("OUT.DAT"), joined);
        EXPECT_EQ(progress, r.expected);
        driver_reset();
    }
}

// The bar that a piece moved by less than a percent is held back, and shown
// under the box that stops the join: the prompt for a missing piece.
TEST_F(Join, AHeldBackBarShowsUnderTheBoxThatStopsTheJoin)
{
    std::vector<std::string> pieces = small_pieces(1000, 3);
    pieces[2] = "";
    write_set("BASE", pieces);
    std::vector<progress_step> under_the_box;
    on_question = [&](const ModalRecord &) { under_the_box = progress_so_far(); };
    join("BASE.001", "OUT.DAT");
    EXPECT_EQ(messages(), (std::vector<std::string>{question("C:\\BASE.003"), ABORT}));
    EXPECT_EQ(under_the_box, (std::vector<progress_step>{{PROGRESS_TOTAL, 2, 1000}}));
    EXPECT_EQ(host_file("OUT.DAT"), "");
}

// Cancel in a set of small pieces, pressed at the first pump: seen there,
// after the piece that moved the bar, and the join stops with no output.
TEST_F(Join, CancelAmongSmallPiecesIsSeenAtTheFirstPump)
{
    write_set("BASE", small_pieces(250, 250));
    bool clicked = false;
    driver_on_peek([&] {
        if (!clicked) {
            clicked = true;
            driver_click(driver_find(5, progress_window));
        }
    });
    join("BASE.001", "OUT.DAT");
    driver_on_peek(nullptr);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(progress, (std::vector<progress_step>{{PROGRESS_TOTAL, 3, 250}}));
    EXPECT_EQ(host_file("OUT.DAT"), "");
}

TEST_F(Join, ChosenThirdPieceStillStartsFromTheFirst)
{
    std::string source = content(3000);
    write_set("BASE", cut(source, 1000, "BASE.DAT"));
    start();
    type_into(0, "BASE.003");
    EXPECT_EQ(driver_text(control(2)), "BASE.DAT");
    accept();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(read_file("BASE.DAT") == source);
}

// A host name has more than one dot: the extension is taken off once, and
// the base that is left is kept as it is.
TEST_F(Join, BaseWithADotJoins)
{
    std::string source = content(3000);
    write_set("BACKUP.TAR", cut(source, 1000, "BACKUP.TAR"));
    join("BACKUP.TAR.002", "OUT.DAT");
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(read_file("OUT.DAT") == source);
}

// One crafted set joined into OUT.DAT; every piece carries the read-only bit.
struct failure_case {
    const char *name;
    std::vector<std::string> pieces; // BASE.001, BASE.002, ...; "" for a missing one
    std::vector<std::string> shown;  // message and question boxes, in order
    bool created;                    // OUT.DAT exists afterwards (a failed join leaves none)
    std::string joined;              // its bytes
    bool bits_applied;
};

void PrintTo(const failure_case &row, std::ostream *os)
{
    *os << row.name;
}

std::string flipped(std::string data)
{
    data[1] ^= 0x20;
    return data;
}

std::vector<failure_case> failure_cases()
{
    const chunk i1 = info(1, 0, READ_ONLY), n = name("X"), b = body(DATA), c = chks(DATA);
    auto p = [](uint32_t count, uint32_t unit, const std::string &data) {
        return piece({info(count, unit, READ_ONLY), name("X"), body(data), chks(data)});
    };
    const std::string not_a_piece = "not a piece at all";
    return {
        {"one_piece", {p(1, 0, DATA)}, {}, true, DATA, true},
        {"not_form", {"FORX" + piece({i1, b, c}).substr(4)}, {"Not a kerfa file.\n", ABORT}, false, "", false},
        {"shorter_than_header", {"FORM\0\0\0"}, {"Not a kerfa file.\n", ABORT}, false, "", false},
        {"info_27_bytes", {piece({{"INFO", i1.data.substr(0, 27)}, b, c})},
         {"Bad INFO chunk - too short\n", ABORT}, false, "", false},
        {"info_32_bytes", {piece({{"INFO", i1.data + be32(7)}, b, c})}, {}, true, DATA, true},
        {"compressed", {piece({info(1, 0, READ_ONLY, 1), b, c})},
         {"The file is compressed - I can't uncompress it.\n", ABORT}, false, "", false},
        {"first_unit_number_1", {p(3, 1, DATA)}, {"This is NOT the first chunk\nof a KRFA", ABORT}, false, "", false},
        {"first_unit_number_1_count_1000", {piece({info(1000, 1, READ_ONLY), b, end_marker(1)})},
         {"This is NOT the first chunk\nof a KRFA", ABORT}, false, "", false},
        {"later_unit_number_0", {p(3, 0, DATA), p(3, 0, MORE)}, {"Units are out of order\n", ABORT}, false, "",
         false},
        {"later_unit_number_0_count_1000", {p(1000, 0, DATA), piece({info(1000, 0), body(MORE), end_marker(1)})},
         {"Warning: unit 2 does not say where it belongs\n"}, true, DATA + MORE, true},
        {"count_1191_swapped", {p(1191, 0, DATA), p(1191, 2, MORE), p(1191, 1, DATA)},
         {"Units are out of order\n", ABORT}, false, "", false},
        {"count_0_ends_on_end_marker", {p(0, 0, DATA), piece({info(0, 1), body(MORE), end_marker(1)}), not_a_piece},
         {}, true, DATA + MORE, true},
        {"count_0_later_unit_number_out_of_order", {p(0, 0, DATA), piece({info(0, 7), body(MORE), end_marker(1)})},
         {"Units are out of order\n", ABORT}, false, "", false},
        {"count_0_ends_on_cancelled_prompt", {p(0, 0, DATA), p(0, 1, MORE)},
         {question("C:\\BASE.003"), ABORT}, false, "", false},
        {"end_marker_in_second_of_five",
         {p(5, 0, DATA), piece({info(5, 1), body(MORE), end_marker(1)}), not_a_piece, not_a_piece, not_a_piece}, {},
         true, DATA + MORE, true},
        {"end_marker_of_zeros", {piece({i1, b, end_marker(0), c})}, {}, true, DATA, true},
        {"end_marker_of_2_bytes", {piece({i1, {"EOF ", "\0\1"}, b, c})}, {}, true, DATA, true},
        {"unknown_chunk", {piece({i1, {"ANNO", "12345"}, b, c})}, {}, true, DATA, true},
        {"chks_8_bytes", {piece({i1, b, {"CHKS", "12345678"}})}, {"Bad CHKS chunk\n", ABORT}, false, "", false},
        {"repeated_chunks", {piece({i1, info(5, 3), n, b, body(MORE), c, {"CHKS", "12345678"}})},
         {"Warning: Multitple info chunks in unit 1\n", "Warning: Multitple data chunks in unit 1\n",
          "Warning: Multitple chks chunks in unit 1\n"},
         true, DATA, true},
        {"chks_before_body", {piece({i1, chks(MORE), b})}, {"Unit 1 has incorrect check sum\n"}, true, DATA, true},
        {"flipped_byte", {p(2, 0, DATA), piece({info(2, 1), body(flipped(MORE)), chks(MORE)})},
         {"Unit 2 has incorrect check sum\n"}, true, DATA + flipped(MORE), true},
        {"no_chks", {piece({i1, b})}, {}, true, DATA, true},
        {"body_before_info", {piece({b, i1, c})}, {"BODY chunk appears before INFO chunk\n", ABORT}, false, "", false},
        {"body_cut_by_end_of_file", {piece({i1, b, c}).substr(0, 60)},
         {"Unexpected End Of File - file is too short.\n", ABORT}, false, "", false},
        {"form_length_counting_pads", {piece({i1, n, b, c}, 4 + 36 + 10 + 14 + 12)}, {}, true, DATA, true},
        {"form_length_4", {piece({i1, b, c}, 4)}, {"Not a kerfa file.\n", ABORT}, false, "", false},
        {"missing_first_piece", {"", p(2, 1, MORE)}, {question("C:\\BASE.001"), ABORT}, false, "", false},
    };
}

class JoinChecks : public Join, public ::testing::WithParamInterface<failure_case> {};

TEST_P(JoinChecks, ShowsTheTextsAndKeepsTheOutput)
{
    const failure_case &row = GetParam();
    write_set("BASE", row.pieces);
    join(row.pieces[0].empty() ? "BASE.002" : "BASE.001", "OUT.DAT");
    EXPECT_EQ(messages(), row.shown);
    std::string out = host_file("OUT.DAT");
    ASSERT_EQ(!out.empty(), row.created);
    if (row.created) {
        EXPECT_EQ(read_file("OUT.DAT"), row.joined);
        EXPECT_EQ(!writable(out), row.bits_applied);
    }
}

INSTANTIATE_TEST_SUITE_P(Pieces, JoinChecks, ::testing::ValuesIn(failure_cases()),
                         [](const auto &row) { return std::string(row.param.name); });

// The damaged sets that both joiners share, through the window joiner.
class DamagedSets : public Join, public ::testing::WithParamInterface<damaged_set> {};

TEST_P(DamagedSets, Wmendra)
{
    const damaged_set &row = GetParam();
    write_set("BASE", row.pieces);
    start();
    type_into(0, "BASE.001");
    type_into(2, "OUT.DAT");
    messages();
    if (row.read_error_at)
        setenv(READ_ERROR_SEAM, row.read_error_at, 1);
    accept();
    unsetenv(READ_ERROR_SEAM);
    EXPECT_EQ(messages(), row.texts);
    if (row.status == 20)
        EXPECT_TRUE(host_file("OUT.DAT").empty()) << "a failed join leaves no file";
    else
        EXPECT_TRUE(read_file("OUT.DAT") == row.joined);
}

INSTANTIATE_TEST_SUITE_P(Shared, DamagedSets, ::testing::ValuesIn(damaged_sets()),
                         [](const auto &row) { return row.param.name; });

TEST_F(Join, MissingPieceJoinsOnceItAppears)
{
    std::vector<std::string> pieces = cut(content(3000), 1000, "M.DAT");
    write_set("BASE", {pieces[0], "", pieces[2]});
    std::vector<ModalRecord> asked;
    on_question = [&](const ModalRecord &box) {
        asked.push_back(box);
        EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/wmendra_progress.png"));
        write("BASE.002", pieces[1]);
    };
    answers = {IDOK};
    join("BASE.001", "OUT.DAT");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text, question("C:\\BASE.002"));
    EXPECT_EQ(asked[0].caption, "Mendra File Message");
    EXPECT_EQ(asked[0].type, (UINT)(MB_OKCANCEL | MB_ICONQUESTION));
    EXPECT_EQ(messages(), std::vector<std::string>{question("C:\\BASE.002")});
    EXPECT_TRUE(read_file("OUT.DAT") == content(3000));
}

// The disk is swapped while the prompt for a missing piece is open: the
// pieces after it come from the folder now at the path, not from the one
// the first piece was read from, which has been moved away.
TEST_F(Join, PiecesAfterThePromptComeFromTheFolderNowThere)
{
    std::vector<std::string> pieces = cut(content(3000), 1000, "M.DAT");
    std::filesystem::create_directory(path("SET"));
    write_set("SET/BASE", {pieces[0], "", pieces[2]});
    on_question = [&](const ModalRecord &) {
        std::filesystem::rename(path("SET"), path("OLD"));
        std::filesystem::create_directory(path("SET"));
        write_set("SET/BASE", {"", pieces[1], pieces[2]});
    };
    answers = {IDOK};
    ASSERT_EQ(dos_reset(("C=" + dir).c_str(), path("SET").c_str()), 1);
    // The output goes to the root under its stored name.
    join("BASE.001", "C:\\");
    EXPECT_EQ(messages(), std::vector<std::string>{question("C:\\SET\\BASE.002")});
    EXPECT_TRUE(read_file("M.DAT") == content(3000));
}

// Cancel in the progress window while the second of five pieces is copied:
// the copy stops after the block in hand, no further piece is read (the
// others are no pieces at all), and the partial output is removed: no file
// under the output's name looks whole when it is not.
TEST_F(Join, CancelDuringTheSecondOfFivePieces)
{
    std::string source = content(5 * 70000);
    std::vector<std::string> pieces = cut(source, 70000, "C.DAT", READ_ONLY);
    write_set("BASE", {pieces[0], pieces[1], "not a piece", "not a piece", "not a piece"});
    // The pump before the second piece's second block: the first is copied.
    bool clicked = false;
    driver_on_peek([&] {
        std::vector<progress_step> so_far = progress_so_far();
        if (!clicked && so_far.size() > 5 && so_far.back() == (progress_step{PROGRESS_PIECE, 2, 3})) {
            clicked = true;
            driver_click(driver_find(5, progress_window));
        }
    });
    join("BASE.001", "OUT.DAT");
    driver_on_peek(nullptr);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(host_file("OUT.DAT"), "");

    // The first piece whole (three blocks), then the blocks of the second
    // announced before the Cancel was seen, the last of them not read.
    std::vector<progress_step> first = steps_for({70000});
    first.back().all = 5;
    ASSERT_GT(progress.size(), first.size());
    EXPECT_EQ(std::vector<progress_step>(progress.begin(), progress.begin() + 5), first);
    std::vector<progress_step> second(progress.begin() + 5, progress.end());
    ASSERT_GE(second.size(), 4u);
    size_t announced = second.size() - 2;
    ASSERT_LT(announced, 4u);
    for (size_t n = 1; n <= announced; n++)
        EXPECT_EQ(second[n - 1], (progress_step{PROGRESS_PIECE, (WPARAM)n, 3}));
    EXPECT_EQ(second[announced], (progress_step{PROGRESS_PIECE, 0, 1}));
    EXPECT_EQ(second[announced + 1], (progress_step{PROGRESS_TOTAL, 2, 5}));
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind("BASE.", 0), 0u) << "left behind: " << entry.path();
}

// The display goes away while the second of three pieces is copied: the
// join stops as a Cancel stops it, an old file of the output's name is as
// it was and nothing else is left; the reports could not be shown, and the
// program ends with a failure.
TEST_F(Join, ALostDisplayLeavesTheOldOutputAndEndsTheProgram)
{
    std::string source = content(3 * 70000);
    write_set("BASE", cut(source, 70000, "C.DAT"));
    write("OUT.DAT", "the old output");
    answers = {IDYES}; // replace it
    bool lost = false;
    driver_on_peek([&] {
        std::vector<progress_step> so_far = progress_so_far();
        if (!lost && so_far.size() > 5 && so_far.back() == (progress_step{PROGRESS_PIECE, 2, 3})) {
            lost = true;
            driver_lose_display();
        }
    });
    join("BASE.001", "OUT.DAT");
    driver_on_peek(nullptr);
    ASSERT_TRUE(lost);
    EXPECT_EQ(driver_wait_exit(task), LOST_DISPLAY_STATUS);
    EXPECT_EQ(read_file("OUT.DAT"), "the old output");
    for (const auto &entry : std::filesystem::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.rfind("BASE.", 0) == 0 || name == "OUT.DAT") << "left behind: " << name;
    }
    std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u); // the question to replace, before the display went
    EXPECT_EQ(shown[0].rfind("Output file", 0), 0u);
}

// The user picks another piece while a join runs: the window shows that
// set and proposes its name, and the running join keeps its own paths.
TEST_F(Join, ChoosingAPieceDuringAJoinLeavesTheJoinAlone)
{
    std::string source = content(3 * 70000);
    write_set("BASE", cut(source, 70000, "B.DAT"));
    write_set("OTHER", cut(content(100), 100, "C:\\O\\OTHER.TXT"));
    bool acted = false;
    driver_on_peek([&] {
        std::vector<progress_step> so_far = progress_so_far();
        if (!acted && !so_far.empty() && so_far.back().message == PROGRESS_TOTAL) {
            acted = true;
            type_into(0, "OTHER.001");
        }
    });
    join("BASE.001", "OUT.DAT");
    driver_on_peek(nullptr);
    ASSERT_TRUE(acted);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(read_file("OUT.DAT") == source);
    EXPECT_EQ(host_file("OTHER.TXT"), "");
    EXPECT_EQ(driver_text(control(2)), "OTHER.TXT");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 100);
}

// Acted on while the prompt for the second piece is open: a second Accept
// and the main window's Cancel. The Accept does nothing; the quit stops the
// join before the second piece's first block, which leaves no output, and
// ends the program after it.
TEST_F(Join, SecondAcceptIsIgnoredAndAQuitWaitsForTheJoin)
{
    std::vector<std::string> pieces = cut(content(3000), 1000, "Q.DAT", READ_ONLY);
    write_set("BASE", {pieces[0], "", pieces[2]});
    on_question = [&](const ModalRecord &box) {
        if (box.type & MB_YESNO)
            return; // the quit's own question
        write("BASE.002", pieces[1]);
        PostMessage(main, WM_COMMAND, 4, MAKELONG(control(4), BN_CLICKED));
        PostMessage(main, WM_COMMAND, 5, MAKELONG(control(5), BN_CLICKED));
    };
    answers = {IDOK, IDYES};
    join("BASE.001", "OUT.DAT");
    EXPECT_EQ(messages(), (std::vector<std::string>{question("C:\\BASE.002"), "Stop the join?"}));
    EXPECT_EQ(driver_wait_exit(task), 0);
    EXPECT_EQ(host_file("OUT.DAT"), "");
}

TEST_F(Join, OutputThatIsAPieceIsRefusedBeforeItIsOpened)
{
    std::vector<std::string> pieces = cut(content(3000), 1000, "P.DAT");
    write_set("base", pieces);
    // Typed upper case, the names are those of the pieces (written in lower
    // case) without regard to case.
    for (const char *output : {"BASE.002", "BASE.009"}) {
        SCOPED_TRACE(output);
        join("BASE.001", output);
        EXPECT_EQ(messages(), std::vector<std::string>{"Output file \"C:\\" + std::string(output) +
                                                       "\" is a piece of the set; it is not overwritten.\n"});
        EXPECT_EQ(read("base.002"), pieces[1]);
        EXPECT_EQ(read("base.003"), pieces[2]);
        EXPECT_EQ(host_file("BASE.009"), "");
        driver_reset();
    }
}

// An existing output is replaced only after the user agrees; No leaves it
// and the pieces untouched.
TEST_F(Join, ExistingOutputIsReplacedOnlyWhenAskedAndADirectoryIsNoOutput)
{
    const std::string before = "a much longer file that was there before";
    const std::string asked = "Output file \"C:\\OLD.DAT\" already exists.\nDo you want to replace it?";
    write_set("BASE", {piece({info(1, 0), body(DATA), chks(DATA)})});
    write("OLD.DAT", before);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        answers = {answer};
        join("BASE.001", "OLD.DAT");
        EXPECT_EQ(messages(), std::vector<std::string>{asked});
        EXPECT_EQ(read_file("OLD.DAT"), answer == IDYES ? DATA : before);
        EXPECT_EQ(progress.empty(), answer == IDNO);
        driver_reset();
    }

    std::filesystem::create_directory(path("SUB"));
    join("BASE.001", "SUB");
    EXPECT_EQ(messages(), (std::vector<std::string>{"Could not open output file \"C:\\SUB\"\n", ABORT}));
}

// Drive D: is the host's /dev, so D:\full takes no byte. A short join
// fails when the output is closed, a longer one at the write that found
// the disk full; either way the failure is reported and ends the join.
TEST_F(Join, AFullDiskFailsTheJoin)
{
    const std::vector<std::string> full = {"Output error: " + std::string(std::strerror(ENOSPC)) + "\n", ABORT};
    for (size_t size : {1000u, 600000u}) {
        SCOPED_TRACE(size);
        // The current drive is the process's: back to C: for each start.
        ASSERT_EQ(dos_reset(("C=" + dir + ";D=/dev").c_str(), dir.c_str()), 1);
        write_set("BASE", cut(content(size), 300000, "F.DAT"));
        start();
        type_into(0, "BASE.001");
        type_into(2, "D:\\");
        type_into(2, "full");
        messages();
        accept();
        EXPECT_EQ(messages(), full);
        // The close comes after the last piece; the failed write in the first.
        size_t pieces_done = (size_t)std::count_if(progress.begin(), progress.end(), [](const progress_step &step) {
            return step.message == PROGRESS_TOTAL;
        });
        EXPECT_EQ(pieces_done, size == 1000u ? 1u : 0u);
        driver_reset();
    }
}

TEST_F(Join, TwoJoinsOneAfterTheOther)
{
    write_set("FIRST", {piece({info(5, 0), body(DATA)}), piece({info(5, 1), body(MORE), end_marker(1)})});
    write_set("SECOND", cut(content(2500), 1000, "S.DAT"));
    join("FIRST.001", "ONE.DAT");
    type_into(0, "SECOND.001");
    type_into(2, "TWO.DAT");
    accept();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(read_file("ONE.DAT"), DATA + MORE);
    EXPECT_TRUE(read_file("TWO.DAT") == content(2500));
}

TEST_F(Join, BodyOfFourGigabytesMovesTheBarWithoutOverflow)
{
    // The BODY claims 4 GiB - 1 bytes; the file ends after a few blocks.
    std::string data = content(100000);
    write_set("HUGE", {"FORM" + be32(0x7FFFFFF0u) + "KRFA" + "INFO" + be32(28) + info(1, 0).data + "BODY" +
                       be32(0xFFFFFFFFu) + data});
    join("HUGE.001", "OUT.DAT");
    EXPECT_EQ(messages(), (std::vector<std::string>{"Unexpected End Of File - file is too short.\n", ABORT}));
    // Each whole block read is announced; the cut one is not.
    ASSERT_EQ(progress.size(), 3u);
    for (const progress_step &step : progress) {
        EXPECT_EQ(step.message, (UINT)PROGRESS_PIECE);
        EXPECT_EQ(step.all, 32767);
        EXPECT_LE((LPARAM)step.done, step.all);
    }
    EXPECT_EQ(host_file("OUT.DAT"), "");
}

TEST_F(Join, PiecesWrittenByKerfaJoin)
{
    std::filesystem::create_directory(path("src"));
    std::string source = content(250001);
    write("src/report.txt", source);
    ASSERT_EQ(kerfa({"src/report.txt", "REPORT", "100000"}).status, 0);
    start();
    choose("REPORT.001");
    EXPECT_EQ(strcasecmp(driver_text(control(2)).c_str(), "report.txt"), 0);
    accept();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(read_file("report.txt") == source);
}

TEST_F(Join, PiecesWrittenByWkerfaJoin)
{
    std::string source = content(250001);
    write("SOURCE.BIN", source);
    run_result split = test_process::run_program(WKERFA_SPLIT_PATH, {dir, "SOURCE.BIN", "WPIECE", "100000"}, dir, {});
    ASSERT_EQ(split.status, 0);
    ASSERT_NE(host_file("WPIECE.003"), "");
    start();
    choose("WPIECE.001");
    // wkerfa stores the composed path, drive and directory included.
    EXPECT_EQ(driver_text(control(2)), "SOURCE.BIN");
    type_into(2, "JOINED.BIN");
    accept();
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(read_file("JOINED.BIN") == source);
}

} // namespace

// File > Keep Time Stamp: checked, every clean join from then on gives its
// output the stored time stamp, until it is chosen again.
TEST_F(Join, KeepTimeStampFromTheFileMenu)
{
    const uint32_t stamp = 1000000000;
    write_set("SET", {piece({info_of((uint32_t)DATA.size(), 1, 0, 0, stamp), body(DATA)})});
    auto stamped = [&](const char *file) {
        struct stat st;
        return stat(host_file(file).c_str(), &st) == 0 && st.st_mtime == (time_t)stamp;
    };
    auto choose_keep_time = [&]() {
        EXPECT_TRUE(driver_menu(main, "File", "Keep Time Stamp"));
        return (GetMenuState(GetMenu(main), IDM_KEEP_TIME, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    join("SET.001", "PLAIN.DAT");
    EXPECT_FALSE(stamped("PLAIN.DAT"));
    EXPECT_TRUE(choose_keep_time());
    for (const char *joined : {"ONE.DAT", "TWO.DAT"}) {
        type_into(0, "SET.001");
        type_into(2, joined);
        accept();
        EXPECT_TRUE(messages().empty());
        EXPECT_TRUE(stamped(joined)) << joined;
    }
    EXPECT_FALSE(choose_keep_time());
    type_into(0, "SET.001");
    type_into(2, "THREE.DAT");
    accept();
    EXPECT_FALSE(stamped("THREE.DAT"));
    EXPECT_EQ(read_file("THREE.DAT"), DATA);
}
