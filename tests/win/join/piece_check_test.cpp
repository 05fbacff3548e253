// The joiner's window and its check of the chosen piece: the start state,
// the values and the proposed output name of a piece, the reports of files
// that are not pieces (once per new path), and the names that are not
// proposed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/win/join/wmendra_fixture.h"
#include "tests/win/window_numbers.h"
#include "win/shell/shell.h"

namespace {

const std::string DATA = content(5000);

class PieceCheck : public WmendraTest {};

TEST_F(PieceCheck, StartState)
{
    write_set("REPORT", cut(DATA, 2000, "REPORT.TXT"));
    write("NOTE.TXT", "text");
    start();
    EXPECT_EQ(driver_text(control(0)), "*.001");
    EXPECT_EQ(driver_text(control(2)), "*.*");
    std::vector<std::string> in = driver_list(control(1));
    EXPECT_NE(std::find(in.begin(), in.end(), "REPORT.001"), in.end());
    EXPECT_EQ(std::find(in.begin(), in.end(), "REPORT.002"), in.end());
    std::vector<std::string> out = driver_list(control(3));
    EXPECT_NE(std::find(out.begin(), out.end(), "REPORT.002"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "NOTE.TXT"), out.end());
    EXPECT_EQ(driver_text(driver_find(ID_IN_DIR, main)), "C:\\");
    EXPECT_EQ(driver_text(driver_find(ID_OUT_DIR, main)), "C:\\");
    EXPECT_EQ(file_info, nullptr); // both values show "-------"
    EXPECT_EQ(driver_text(main), "Mendra File");

    EXPECT_EQ(driver_focus(), control(0));
    driver_key(VK_TAB);
    EXPECT_EQ(driver_focus(), control(1));
    driver_key(VK_TAB, DRIVER_SHIFT);
    driver_key(VK_TAB, DRIVER_SHIFT);
    EXPECT_EQ(driver_focus(), control(5)); // the ring of six wraps
    EXPECT_TRUE(messages().empty());
}

TEST_F(PieceCheck, MenuShowsTheAboutBoxAndExits)
{
    start();
    driver_on_modal([](const ModalRecord &box) {
        driver_snapshot(box.window, ARTEFACT_DIR "/wmendra_about.png");
        return IDOK;
    });
    ASSERT_EQ(driver_menu(main, "File", "About Mendra"), 1);
    ASSERT_EQ(driver_modals().size(), 1u);
    const ModalRecord &about = driver_modals()[0];
    EXPECT_EQ(about.message_box, 0);
    EXPECT_EQ(about.template_name, "AboutMendra");
    EXPECT_EQ(about.caption, "About");
    EXPECT_NE(about.text.find("Windows Mendra File Application\nVersion 1.0"), std::string::npos);
    EXPECT_EQ(about.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(driver_running(task), 1);
    ASSERT_EQ(driver_menu(main, "File", "Exit"), 1);
    EXPECT_EQ(driver_wait_exit(task), 0);
}

// Text in grey levels measures as in black and white: at scale 1 and 2 the
// main window with a set chosen, the box of a file that is no piece, their
// controls and every character's advance are where they were.
TEST_F(PieceCheck, GreyTextMovesNothing)
{
    write_set("REPORT", cut(DATA, 2000, "REPORT.TXT"));
    write("NOTE.TXT", "text");
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        std::vector<long> numbers[2], box[2];
        size_t colours[2];
        for (int smooth = 0; smooth < 2; smooth++) {
            driver_reset();
            driver_scale(scale);
            driver_smooth_text(smooth);
            start();
            choose("REPORT.001");
            numbers[smooth] = window_numbers(main);
            colours[smooth] = window_colours(main);
            driver_on_modal([&box, smooth](const ModalRecord &record) {
                box[smooth] = window_numbers(record.window);
                return IDOK;
            });
            type_into(0, "NOTE.TXT");
            driver_key(VK_TAB);
        }
        EXPECT_EQ(numbers[1], numbers[0]);
        ASSERT_FALSE(box[0].empty());
        EXPECT_EQ(box[1], box[0]);
        EXPECT_GT(colours[1], colours[0] + 8);
    }
}

// The check of a typed name waits for the typing to pause (half a second of
// the clock), or runs at once on Tab, on leaving the field and on Enter: its
// box never comes between two keys.
TEST_F(PieceCheck, ATypedNameIsCheckedWhenTheTypingPauses)
{
    for (const char *name : {"NOTE.TXT", "NOTE2.TXT", "NOTE3.TXT", "NOTE4.TXT"})
        write(name, "text, no piece");
    start();
    HWND out_field = control(2);
    struct row {
        const char *typed;
        std::function<void()> then;
    } rows[] = {
        {"NOTE.TXT", [] { driver_advance(CHECK_PAUSE_MS); }},
        {"NOTE2.TXT", [] { driver_key(VK_TAB); }},
        {"NOTE3.TXT", [out_field] { driver_click(out_field); }},
        {"NOTE4.TXT", [] { driver_key(VK_RETURN); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        ASSERT_EQ(driver_click(control(0)), 1);
        driver_key(VK_END);
        driver_key(VK_HOME, DRIVER_SHIFT);
        driver_type(r.typed);
        driver_advance(CHECK_PAUSE_MS - 100);
        EXPECT_TRUE(messages().empty());
        EXPECT_EQ(driver_text(control(0)), r.typed);
        r.then();
        std::vector<std::string> shown = messages();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown[0], "Not a kerfa file.\n");
        driver_advance(CHECK_PAUSE_MS);
        EXPECT_TRUE(messages().empty()); // once per path
    }
}

TEST_F(PieceCheck, LaterPieceShowsTheSetAndProposesItsStoredName)
{
    write_set("REPORT", cut(DATA, 2000, "C:\\DATA\\REPORT.TXT"));
    write("REPORT.TXT", "an older copy");
    start();
    type_into(0, "*.*");
    choose("REPORT.002");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 5000);
    EXPECT_EQ(file_info->count, 3);
    EXPECT_EQ(driver_text(control(2)), "REPORT.TXT");
    EXPECT_STREQ(out_name, "REPORT.TXT");
    // The output pane follows the proposed name: the file is selected.
    HWND out_list = control(3);
    int selected = driver_list_selection(out_list);
    ASSERT_NE(selected, LB_ERR);
    EXPECT_EQ(driver_list(out_list)[(size_t)selected], "REPORT.TXT");
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/wmendra_main.png"));
}

TEST_F(PieceCheck, OpenedWithAPieceShowsItsSet)
{
    std::filesystem::create_directories(path("set dir"));
    write_set("set dir/disk", cut(DATA, 2000, "C:\\DATA\\REPORT.TXT"));
    start(path("set dir/disk.002").c_str());
    EXPECT_STREQ(in_dir, "C:\\set dir");
    EXPECT_EQ(driver_text(driver_find(ID_IN_DIR, main)), "C:\\set dir");
    EXPECT_EQ(driver_text(control(0)), "disk.002"); // the host's name, as the file manager gave it
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 5000);
    EXPECT_EQ(file_info->count, 3);
    EXPECT_EQ(driver_text(control(2)), "REPORT.TXT");
    EXPECT_TRUE(messages().empty());
}

// A piece dropped from the desktop shows its set and proposes its name, as
// when the program is started on it.
TEST_F(PieceCheck, ADroppedPieceShowsItsSet)
{
    std::filesystem::create_directories(path("set dir"));
    write_set("set dir/disk", cut(DATA, 2000, "C:\\DATA\\REPORT.TXT"));
    start();
    ASSERT_TRUE(driver_drop(main, {path("set dir/disk.002")}));
    EXPECT_STREQ(in_dir, "C:\\set dir");
    EXPECT_EQ(driver_text(control(0)), "disk.002");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 5000);
    EXPECT_EQ(file_info->count, 3);
    EXPECT_EQ(driver_text(control(2)), "REPORT.TXT");
    EXPECT_TRUE(messages().empty());
}

TEST_F(PieceCheck, OpenedWithWhatNoDriveHoldsStartsAsUsual)
{
    for (const char *cmdline : {"/nowhere/at/all.001", "/"}) {
        SCOPED_TRACE(cmdline);
        start(cmdline);
        EXPECT_STREQ(in_dir, "C:\\");
        EXPECT_EQ(driver_text(control(0)), "*.001");
        EXPECT_EQ(file_info, nullptr);
        driver_reset();
    }
}

// One file looked at: what is shown, the values and the output name field.
struct check_case {
    const char *name;
    std::string bytes;
    std::vector<std::string> shown;
    int64_t size;
    int32_t count;
    std::string out_field; // "*.*" when nothing was proposed
};

void PrintTo(const check_case &row, std::ostream *os)
{
    *os << row.name;
}

const std::string LONG_NAME(255, 'L');

std::vector<check_case> check_cases()
{
    const chunk i = info_of(5000, 3, 1), b = body("abc");
    // The longer INFO of a set of 4 GiB or more: the 64-bit total size is shown.
    const chunk wide = {"INFO", info_of(0, 3, 1).data + be32(1) + be32(1) + be32(5000) + be32(0) + be32(0)};
    return {
        {"plain_piece", piece({i, name("C:\\DATA\\REPORT.TXT"), b, chks("abc")}), {}, 5000, 3, "REPORT.TXT"},
        {"amiga_name", piece({i, name("dh0:work/archive.lha"), b}), {}, 5000, 3, "archive.lha"},
        {"no_separator", piece({i, name("PLAIN.DAT"), b}), {}, 5000, 3, "PLAIN.DAT"},
        {"name_ends_in_backslash", piece({i, name("C:\\DATA\\"), b}), {}, 5000, 3, "*.*"},
        {"name_ends_in_colon", piece({i, name("DH0:"), b}), {}, 5000, 3, "*.*"},
        {"last_part_of_255", piece({i, name("C:\\" + LONG_NAME), b}), {}, 5000, 3, LONG_NAME},
        {"last_part_of_256", piece({i, name("C:\\X" + LONG_NAME), b}), {}, 5000, 3, "*.*"},
        // Control characters are never proposed; UTF-8 bytes are.
        {"name_with_escape", piece({i, name("\x1b]0;x\x07"), b}), {}, 5000, 3, "*.*"},
        {"name_with_newline", piece({i, name("a\nb"), b}), {}, 5000, 3, "*.*"},
        {"name_with_delete", piece({i, name("a\x7f"), b}), {}, 5000, 3, "*.*"},
        // The directory itself or the one above: no file to write.
        {"name_dot_dot", piece({i, name(".."), b}), {}, 5000, 3, "*.*"},
        {"name_dot_after_a_directory", piece({i, name("C:\\DATA\\."), b}), {}, 5000, 3, "*.*"},
        {"control_in_directory_part", piece({i, name("C:\\\x01\\OK.DAT"), b}), {}, 5000, 3, "*.*"},
        {"utf8_name", piece({i, name("C:\\caf\xc3\xa9.txt"), b}), {}, 5000, 3, "caf\xc3\xa9.txt"},
        {"name_beyond_the_limit", piece({name(std::string(5000, 'N')), i, b}), {}, 5000, 3, "*.*"},
        {"count_0", piece({info_of(5000, 0, 0), name("ZERO.DAT"), b}), {}, 5000, 0, "ZERO.DAT"},
        {"wide_total_size", piece({wide, name("BIG.IMG"), b}), {}, (1ll << 32) + 5000, 3, "BIG.IMG"},
        {"name_before_info", piece({name("FIRST.DAT"), i}), {}, 5000, 3, "FIRST.DAT"},
        {"second_name_ignored", piece({i, name("ONE.DAT"), name("TWO.DAT")}), {}, 5000, 3, "ONE.DAT"},
        {"info_32_bytes", piece({{"INFO", i.data + be32(9)}, name("A.B")}), {}, 5000, 3, "A.B"},
        {"short_info_after_name", piece({name("KEPT.DAT"), {"INFO", i.data.substr(0, 27)}, b}),
         {"Bad INFO chunk - too short\n"}, 0, 0, "KEPT.DAT"},
        {"not_form", "FORX" + piece({i, name("X.DAT")}).substr(4), {"Not a kerfa file.\n"}, 0, 0, "*.*"},
        {"wrong_form_type", piece({i, name("X.DAT")}).replace(8, 4, "KRFB"), {"Not a kerfa file.\n"}, 0, 0, "*.*"},
        {"shorter_than_header", "FORM", {"Not a kerfa file.\n"}, 0, 0, "*.*"},
        {"text_file", "just some text\n", {"Not a kerfa file.\n"}, 0, 0, "*.*"},
        {"info_cut_by_end_of_file", piece({i}).substr(0, 30), {}, 0, 0, "*.*"},
        {"name_cut_by_end_of_file", piece({i, name("TRUNCATED.DAT")}).substr(0, 60), {}, 5000, 3, "*.*"},
        {"header_cut_after_info", piece({i}, 100) + "NAM", {}, 5000, 3, "*.*"},
    };
}

class PieceCheckTable : public PieceCheck, public ::testing::WithParamInterface<check_case> {};

TEST_P(PieceCheckTable, ShowsValuesAndProposal)
{
    const check_case &row = GetParam();
    write("CHOSEN.001", row.bytes);
    start();
    choose("CHOSEN.001");
    EXPECT_EQ(messages(), row.shown);
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->regular, 1);
    EXPECT_EQ(file_info->size, row.size);
    EXPECT_EQ(file_info->count, row.count);
    EXPECT_EQ(driver_text(control(2)), row.out_field);
}

INSTANTIATE_TEST_SUITE_P(Pieces, PieceCheckTable, ::testing::ValuesIn(check_cases()),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(PieceCheck, NotAPieceIsReportedOncePerNewPath)
{
    write("NOTE.TXT", "text");
    write("OTHER.TXT", "more text");
    start();
    type_into(0, "*.TXT");
    choose("NOTE.TXT");
    choose("NOTE.TXT");
    driver_click_item(control(1), "NOTE.TXT");
    EXPECT_EQ(messages(), std::vector<std::string>{"Not a kerfa file.\n"});
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 0);
    EXPECT_EQ(file_info->count, 0);

    // A double-click put NOTE.TXT into the name field, which now lists it
    // alone; the other file is typed.
    type_into(0, "OTHER.TXT");
    EXPECT_EQ(messages(), std::vector<std::string>{"Not a kerfa file.\n"});
    // A pattern forgets the path: the same file is read again.
    type_into(0, "*.TXT");
    EXPECT_EQ(file_info, nullptr);
    choose("OTHER.TXT");
    EXPECT_EQ(messages(), std::vector<std::string>{"Not a kerfa file.\n"});
}

TEST_F(PieceCheck, NamesOfNoFileAndDirectories)
{
    std::filesystem::create_directory(path("SUB"));
    write_set("REPORT", cut(DATA, 2000, "REPORT.TXT"));
    start();
    type_into(0, "NOSUCH.001");
    EXPECT_EQ(file_info, nullptr);
    EXPECT_STREQ(in_name, "*.001");
    // Accept then finds a pattern in the input pane.
    driver_click(control(4));
    std::vector<ModalRecord> boxes = driver_modals();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().template_name, "BadFilesBox");

    type_into(0, "SUB");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->regular, 0);
    EXPECT_EQ(file_info->size, 0);
    EXPECT_EQ(file_info->count, 0);
    EXPECT_TRUE(messages().empty());
}

TEST_F(PieceCheck, UnreadablePieceIsReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads any file";
    write("LOCKED.001", piece({info_of(10, 1, 0), name("L.DAT")}));
    chmod(path("LOCKED.001").c_str(), 0);
    start();
    choose("LOCKED.001");
    EXPECT_EQ(messages(), std::vector<std::string>{"Could not open file 'C:\\LOCKED.001' for input\n"});
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->count, 0);
}

} // namespace
