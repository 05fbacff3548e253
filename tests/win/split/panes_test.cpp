// The main window of wkerfa as the user meets it: the state right after the
// start, the panes following typed paths and double-clicks, the keyboard
// ring, the chunk-size field and the file information under the labels.
#include <algorithm>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "tests/win/split/wkerfa_fixture.h"
#include "tests/win/window_numbers.h"
#include "win/shell/shell.h"

namespace {

bool listed(HWND list, const std::string &entry)
{
    std::vector<std::string> entries = driver_list(list);
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

using Start = WkerfaTest;

TEST_F(Start, FocusFieldsDirectoriesAndNoInformation)
{
    EXPECT_EQ(driver_focus(), control(0));
    EXPECT_EQ(driver_text(control(0)), "*.*");
    EXPECT_EQ(driver_text(control(3)), "*.001");
    EXPECT_EQ(driver_text(control(1)), "700000");
    EXPECT_EQ(driver_text(control(8)), "C:\\");
    EXPECT_EQ(driver_text(control(7)), "C:\\");
    EXPECT_TRUE(listed(control(2), "[SUB]"));
    EXPECT_TRUE(listed(control(2), "[-a-]"));
    EXPECT_EQ(file_info, nullptr); // both values show "-------"
    EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/headless_main.png"));
}

// The pattern at start is selected, so the first key replaces it; F10
// opens the menu bar as Alt does.
TEST_F(Start, TypingReplacesThePatternAndF10OpensTheMenu)
{
    driver_type("A.TXT");
    EXPECT_EQ(driver_text(control(0)), "A.TXT");
    driver_key(VK_F10);
    driver_key(VK_DOWN);
    driver_key('X');
    EXPECT_EQ(driver_wait_exit(task), 0);
}

TEST_F(Start, AcceptWithWildcardsShowsTheErrorBoxAndStartsNothing)
{
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    accept();
    ASSERT_EQ(driver_modals().size(), 1u);
    const ModalRecord &box = driver_modals()[0];
    EXPECT_EQ(box.message_box, 0);
    EXPECT_EQ(box.template_name, "BadFilesBox");
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.text, "You must specify complete\npath names.");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(progress_window, 0);
    EXPECT_EQ(driver_running(task), 1);
}

TEST_F(Start, MenuCommands)
{
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    ASSERT_TRUE(driver_menu(main, "File", "About Kerfa"));
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].template_name, "AboutBox");
    EXPECT_EQ(driver_modals()[0].caption, "About WKerfa");
    EXPECT_NE(driver_modals()[0].text.find("Windows Kerfa File Application\nVersion 1.0"), std::string::npos);
    ASSERT_TRUE(driver_menu(main, "File", "Exit"));
    EXPECT_EQ(driver_wait_exit(task), 0);
}

TEST_F(Start, CancelAndTheCloseBoxEndTheProgram)
{
    ASSERT_TRUE(driver_click(control(6)));
    EXPECT_EQ(driver_wait_exit(task), 0);
    task = driver_start(WINMAIN, &module_resources);
    main = driver_main_window(task);
    ASSERT_TRUE(driver_close(main));
    EXPECT_EQ(driver_wait_exit(task), 0);
}

TEST_F(Start, ASecondCopyOpensItsOwnWindowOnTheFirstsClasses)
{
    int second = driver_start(WINMAIN, &module_resources);
    ASSERT_NE(second, 0);
    HWND other = driver_main_window(second);
    EXPECT_NE(other, 0);
    EXPECT_NE(other, main);
    EXPECT_EQ(driver_running(task), 1);
}

// Started on a file (a file manager's "Open with") or given it dropped from
// the desktop, the program chooses it the same way; of several dropped, the
// first.
TEST_F(Start, OpenedWithOrDroppedAFileChoosesIt)
{
    write("d/X/big file.bin", std::string(1500000, 'x'));
    struct row {
        std::string cmdline;
        const char *dir, *field;
        int32_t count; // -1: no information
    } rows[] = {
        {host("d/X/big file.bin"), "D:\\X", "big file.bin", 3},
        {host("c/SUB"), "C:\\SUB", "*.*", -1},
        {host("c/SUB/NO.SUCH"), "C:\\SUB", "NO.SUCH", -1},
        {"/proc/self/status", "C:\\", "*.*", -1}, // on no drive of the table
    };
    for (int dropped = 0; dropped < 2; dropped++) {
        for (const row &r : rows) {
            SCOPED_TRACE(r.cmdline + (dropped ? " dropped" : " on the command line"));
            driver_reset();
            ASSERT_EQ(dos_reset(("A=" + host("a") + ",removable;C=" + host("c") + ";D=" + host("d")).c_str(),
                                host("c").c_str()), 1);
            task = driver_start(WINMAIN, &module_resources, dropped ? "" : r.cmdline.c_str());
            main = driver_main_window(task);
            if (dropped) {
                ASSERT_TRUE(driver_drop(main, {r.cmdline, host("c/SUB")}));
            }
            EXPECT_EQ(driver_text(control(8)), r.dir);
            EXPECT_EQ(driver_text(control(0)), r.field);
            EXPECT_EQ(driver_focus(), control(0));
            if (r.count < 0) {
                EXPECT_TRUE(file_info == nullptr || file_info->regular == 0);
            } else {
                ASSERT_NE(file_info, nullptr);
                EXPECT_EQ(file_info->size, 1500000);
                EXPECT_EQ(file_info->count, r.count);
            }
        }
    }
}

// The main window's outer size and whether every text fits the control that
// shows it, the way the user sees them.
struct window_look {
    int width, height;
    bool texts_fit;
};

window_look look_of(HWND main)
{
    RECT outer;
    GetWindowRect(main, &outer);
    window_look look{outer.right - outer.left, outer.bottom - outer.top, true};
    for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        std::string text = driver_text(child);
        HDC hdc = GetDC(child);
        SelectObject(hdc, (HGDIOBJ)SendMessage(child, WM_GETFONT, 0, 0L));
        DWORD extent = GetTextExtent(hdc, text.c_str(), (int)text.size());
        ReleaseDC(child, hdc);
        RECT client;
        GetClientRect(child, &client);
        if (LOWORD(extent) > client.right || HIWORD(extent) > client.bottom)
            look.texts_fit = false;
    }
    return look;
}

TEST_F(Start, TheWindowGrowsWithTheScale)
{
    retype(0, "C:\\SUB\\");
    window_look normal = look_of(main);
    EXPECT_TRUE(normal.texts_fit);
    struct row {
        const char *scale;
        double factor;
    } rows[] = {{"2", 2.0}, {"1.5", 1.5}, {"3", 3.0}, {"9", 1.0}, {"x", 1.0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.scale);
        driver_reset();
        driver_scale(r.scale);
        ASSERT_EQ(dos_reset(("C=" + host("c")).c_str(), host("c").c_str()), 1);
        task = driver_start(WINMAIN, &module_resources);
        main = driver_main_window(task);
        retype(0, "C:\\SUB\\");
        window_look scaled = look_of(main);
        EXPECT_NEAR(scaled.width, normal.width * r.factor, normal.width * r.factor * 0.08);
        EXPECT_NEAR(scaled.height, normal.height * r.factor, normal.height * r.factor * 0.08);
        EXPECT_TRUE(scaled.texts_fit);
        if (r.factor == 2.0) {
            EXPECT_TRUE(driver_snapshot(main, ARTEFACT_DIR "/headless_main_scale_2.png"));
        }
    }
    driver_reset();
}

// On a dense screen the window grows as far as it fits: the largest half
// step of the density's scale at which the whole window stands on the screen.
TEST_F(Start, TheScaleOfADenseScreenFitsTheWindowOnIt)
{
    window_look normal = look_of(main);
    struct row {
        int width, height;
        double dpi, factor;
    } rows[] = {
        {1280, 800, 192, 1.5},  // 960 x 848 at 2 would hide Accept and Cancel
        {1920, 1200, 192, 2.0}, // fits at 2
        {3840, 2160, 288, 3.0},
        {1024, 768, 192, 1.5},
        {800, 600, 192, 1.0},   // never below 1, although 1 still fits
        {640, 480, 96, 1.0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " at " + std::to_string(r.dpi));
        driver_reset();
        driver_screen(r.width, r.height, r.dpi);
        ASSERT_EQ(dos_reset(("C=" + host("c")).c_str(), host("c").c_str()), 1);
        task = driver_start(WINMAIN, &module_resources);
        main = driver_main_window(task);
        window_look scaled = look_of(main);
        EXPECT_NEAR(scaled.width, normal.width * r.factor, normal.width * r.factor * 0.08);
        EXPECT_NEAR(scaled.height, normal.height * r.factor, normal.height * r.factor * 0.08);
        EXPECT_LE(scaled.width, r.width);
        EXPECT_LE(scaled.height, r.height);
        EXPECT_TRUE(scaled.texts_fit);
    }
    driver_reset();
}

// Text in grey levels measures as in black and white: at scale 1 and 2 the
// window, every control and every character's advance are where they were,
// and only the pixels differ (more colours: the grey edges of the glyphs).
TEST_F(Start, GreyTextMovesNothing)
{
    for (const char *scale : {"1", "2"}) {
        SCOPED_TRACE(scale);
        std::vector<long> numbers[2];
        size_t colours[2];
        for (int smooth = 0; smooth < 2; smooth++) {
            driver_reset();
            driver_scale(scale);
            driver_smooth_text(smooth);
            ASSERT_EQ(dos_reset(("C=" + host("c")).c_str(), host("c").c_str()), 1);
            task = driver_start(WINMAIN, &module_resources);
            main = driver_main_window(task);
            retype(0, "C:\\SUB\\A.TXT");
            numbers[smooth] = window_numbers(main);
            colours[smooth] = window_colours(main);
        }
        EXPECT_EQ(numbers[1], numbers[0]);
        EXPECT_GT(colours[1], colours[0] + 8);
    }
    driver_reset();
}

using Panes = WkerfaTest;

TEST_F(Panes, TypedPaths)
{
    dos_chdir("D:\\X"); // drive D's own current directory
    struct row {
        const char *typed;
        const char *dir;
        const char *name;
        std::vector<std::string> listed, not_listed;
    } rows[] = {
        {"C:\\SUB\\*.TXT", "C:\\SUB", "*.TXT", {"A.TXT", "B.TXT", "[..]", "[-c-]"}, {"C.DAT"}},
        {"D:*.TXT", "D:\\X", "*.TXT", {"D.TXT", "[..]"}, {}},
        {"C:\\SUB", "C:\\SUB", "*.*", {"A.TXT", "C.DAT"}, {}},
        {"C:\\NOWHERE\\*.*", "C:\\", "*.*", {"[SUB]"}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        retype(0, r.typed);
        EXPECT_EQ(driver_text(control(0)), r.typed); // what was typed stays
        EXPECT_EQ(std::string(in_dir), r.dir);
        EXPECT_EQ(driver_text(control(8)), r.dir);
        for (const std::string &entry : r.listed)
            EXPECT_TRUE(listed(control(2), entry)) << entry;
        for (const std::string &entry : r.not_listed)
            EXPECT_FALSE(listed(control(2), entry)) << entry;
        // The file information found nothing for a pattern.
        EXPECT_EQ(std::string(in_name), "*.*");
    }
}

TEST_F(Panes, PlainNamesSelectAndInform)
{
    write("c/SUB/LONGER.DAT", std::string(5000, 'x'));
    choose(0, "C:\\SUB\\", "LONGER.DAT");
    EXPECT_EQ(std::string(in_name), "LONGER.DAT");
    std::vector<std::string> entries = driver_list(control(2));
    ASSERT_NE(driver_list_selection(control(2)), LB_ERR);
    EXPECT_EQ(entries[(size_t)driver_list_selection(control(2))], "LONGER.DAT");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 5000);
    EXPECT_EQ(file_info->count, 1);

    // A subdirectory's name: information with a count of 0.
    choose(0, "C:\\", "SUB");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->regular, 0);
    EXPECT_EQ(file_info->count, 0);
    EXPECT_EQ(std::string(in_name), "SUB");

    // Clearing a field changes nothing.
    retype(0, "");
    EXPECT_EQ(std::string(in_dir), "C:\\");
    EXPECT_EQ(std::string(in_name), "SUB");
}

TEST_F(Panes, DoubleClicks)
{
    retype(0, "C:\\SUB\\*.*");
    ASSERT_TRUE(driver_dblclick_item(control(2), "A.TXT"));
    EXPECT_EQ(std::string(in_name), "A.TXT");
    EXPECT_EQ(driver_text(control(0)), "A.TXT");
    EXPECT_EQ(std::string(in_dir), "C:\\SUB");

    ASSERT_TRUE(driver_dblclick_item(control(2), "[..]"));
    EXPECT_EQ(std::string(in_dir), "C:\\");
    EXPECT_EQ(driver_text(control(8)), "C:\\");
    EXPECT_EQ(driver_text(control(0)), "*.*");

    ASSERT_TRUE(driver_dblclick_item(control(4), "[-a-]"));
    EXPECT_EQ(std::string(out_dir), "A:\\");
    EXPECT_EQ(driver_text(control(7)), "A:\\");
    EXPECT_EQ(driver_text(control(3)), "*.001");
    EXPECT_EQ(std::string(in_dir), "C:\\"); // the other pane stays

    // A single click selects and changes no pane state.
    ASSERT_TRUE(driver_click_item(control(2), "[SUB]"));
    EXPECT_EQ(std::string(in_dir), "C:\\");
}

// The host's sizes: a directory of 150 characters is entered and shown
// shortened in the middle within its text; a name of 255 bytes is taken
// from the list, one byte more is refused with a message.
TEST_F(Panes, HostSizedDirectoriesAndNames)
{
    std::string first(70, 'L'), second(70, 'M'), name(255, 'N');
    std::filesystem::create_directories(host("c/" + first + "/" + second));
    write("c/" + first + "/" + second + "/" + name, "data");
    retype(0, "C:\\" + first + "\\*.*");
    ASSERT_TRUE(driver_dblclick_item(control(2), ("[" + second + "]").c_str()));
    EXPECT_EQ(std::string(in_dir), "C:\\" + first + "\\" + second);
    std::string shown = driver_text(control(8));
    EXPECT_EQ(shown.substr(0, 6), "C:\\...");
    EXPECT_EQ(shown.back(), 'M');
    RECT room;
    GetClientRect(control(8), &room);
    EXPECT_LE(LOWORD(GetTextExtent(0, shown.c_str(), (int)shown.size())), room.right);
    // Narrower than the list, scrolled sideways by the extent of its longest entry.
    EXPECT_GT(SendMessage(control(2), LB_GETHORIZONTALEXTENT, 0, 0L), 250 * 5);

    ASSERT_TRUE(driver_dblclick_item(control(2), name.c_str()));
    EXPECT_EQ(std::string(in_name), name);
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 4);

    driver_on_modal([](const ModalRecord &) { return IDOK; });
    retype(0, name + "X");
    ASSERT_FALSE(driver_modals().empty());
    EXPECT_EQ(driver_modals().back().text, "The name is too long:\n" + name + "X\n");
    EXPECT_EQ(driver_text(control(0)), name + "X"); // what was typed stays
}

using Ring = WkerfaTest;

TEST_F(Ring, TabBothWays)
{
    for (int id : {1, 2, 3, 4, 5, 6, 0}) {
        driver_key(VK_TAB);
        EXPECT_EQ(driver_focus(), control(id)) << id;
    }
    driver_key(VK_TAB, DRIVER_SHIFT);
    EXPECT_EQ(driver_focus(), control(6));
    driver_key(VK_TAB, DRIVER_SHIFT);
    EXPECT_EQ(driver_focus(), control(5));
}

// A field reached by Tab or Shift+Tab is wholly selected, so typing
// replaces its text; Enter in a list double-clicks the selected entry, and
// Enter in a field presses Accept (here the error box of a pattern).
TEST_F(Ring, TabSelectsEnterActs)
{
    driver_key(VK_TAB);
    ASSERT_EQ(driver_focus(), control(1));
    EXPECT_EQ(SendMessage(control(1), EM_GETSEL, 0, 0L), MAKELONG(0, 6));
    driver_type("2048");
    EXPECT_EQ(driver_text(control(1)), "2048");
    driver_key(VK_TAB, DRIVER_SHIFT);
    EXPECT_EQ(SendMessage(control(0), EM_GETSEL, 0, 0L), MAKELONG(0, 3));

    driver_key(VK_TAB);
    driver_key(VK_TAB); // the input list
    ASSERT_TRUE(driver_click_item(control(2), "[SUB]"));
    driver_key(VK_RETURN);
    EXPECT_EQ(std::string(in_dir), "C:\\SUB");
    EXPECT_EQ(driver_text(control(0)), "*.*");

    driver_on_modal([](const ModalRecord &) { return IDOK; });
    driver_key(VK_TAB, DRIVER_SHIFT);
    driver_key(VK_TAB, DRIVER_SHIFT);
    ASSERT_EQ(driver_focus(), control(0));
    driver_key(VK_RETURN);
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].template_name, "BadFilesBox");
    EXPECT_EQ(max_chunk, 2048); // taken when the field was left
}

TEST_F(Ring, FocusComesBackToTheLastRingControl)
{
    driver_key(VK_TAB);
    driver_key(VK_TAB);
    ASSERT_EQ(driver_focus(), control(2));
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    ASSERT_TRUE(driver_menu(main, "File", "About Kerfa"));
    EXPECT_EQ(driver_focus(), control(2));
}

TEST_F(Ring, ChunkSize)
{
    struct row {
        const char *typed, *shown;
        int32_t value;
    } rows[] = {
        {"500", "700000", 700000}, {"1024", "1024", 1024},     {"ABC", "700000", 700000},
        {"-5000", "700000", 700000}, {"2048X", "700000", 700000}, {"99999999999", "2147483647", INT32_MAX},
        {"1440k", "1474560", 1474560}, {"1kB", "700000", 700000}, {"2kB", "2000", 2000},
        {"dos1440", "1457664", 1457664}, {"3G", "2147483647", INT32_MAX},
    };
    for (const row &r : rows) {
        set_chunk(r.typed);
        EXPECT_EQ(driver_text(control(1)), r.shown) << r.typed;
        EXPECT_EQ(max_chunk, r.value) << r.typed;
    }
}

TEST_F(Ring, FileInformationFollowsTheChunkSize)
{
    // A 12-character path: C:\ABCDE.DAT.
    write("c/ABCDE.DAT", std::string(900, 'x'));
    retype(0, "ABCDE.DAT");
    set_chunk("1024");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 900);
    EXPECT_EQ(file_info->count, 1);

    write("c/ABCDE.DAT", std::string(1000, 'x'));
    set_chunk("1025"); // a new chunk size looks again: D = 936, two pieces
    EXPECT_EQ(file_info->size, 1000);
    EXPECT_EQ(file_info->count, 2);
}

} // namespace

// A file of 6 GiB (sparse): its size and the pieces of the longer INFO, 20
// bytes fewer data each.
TEST_F(Ring, FileInformationOfALargeFile)
{
    write("c/HUGE.IMG", "");
    ASSERT_EQ(truncate(host("c/HUGE.IMG").c_str(), (off_t)(6ll << 30)), 0);
    retype(0, "HUGE.IMG");
    set_chunk("700000");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->size, 6ll << 30);
    // C:\HUGE.IMG: D = 700000 - 96 - 11 - 1.
    EXPECT_EQ(file_info->count, 9205);
}
