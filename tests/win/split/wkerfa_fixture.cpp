// The scratch drives and the started program of the wkerfa tests.
#include "tests/win/split/wkerfa_fixture.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos.h"
#include "win/shell/shell.h"

// Builds a temporary directory tree, maps three of its directories to drives, and works the
// program's window with simulated clicks and keys. SetUp fills root, task and main in that order;
// the file helpers build on root, the control helpers on main. The drive table is set before the
// program starts.
void WkerfaTest::SetUp()
{
    // mkdtemp overwrites the six X's in place, so the name must be a writable array.
    char name[] = "/tmp/wkerfa_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    root = name;
    for (const char *dir : {"a", "c", "c/SUB", "d", "d/X"})
        std::filesystem::create_directories(host(dir));
    write("c/SUB/A.TXT", "alpha");
    write("c/SUB/B.TXT", "beta");
    write("c/SUB/C.DAT", "gamma");
    write("d/X/D.TXT", "delta");
    std::filesystem::create_directories(ARTEFACT_DIR);
    std::string table = "A=" + host("a") + ",removable;C=" + host("c") + ",fixed;D=" + host("d") + ",fixed";
    ASSERT_EQ(dos_reset(table.c_str(), host("c").c_str()), 1);
    task = driver_start(WINMAIN, &module_resources);
    ASSERT_NE(task, 0);
    main = driver_main_window(task);
    ASSERT_NE(main, 0);
}

void WkerfaTest::TearDown()
{
    driver_on_modal(nullptr);
    driver_reset();
    std::filesystem::remove_all(root);
}

// The parent directory must exist already; the stream's destructor flushes the bytes before the
// return.
void WkerfaTest::write(const std::string &below, const std::string &bytes) const
{
    std::ofstream out(host(below), std::ios::binary);
    out << bytes;
}

// A missing file also reads as an empty string; exists tells the two apart.
std::string WkerfaTest::read(const std::string &below) const
{
    std::ifstream in(host(below), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool WkerfaTest::exists(const std::string &below) const
{
    return std::filesystem::exists(host(below));
}

void WkerfaTest::retype(int id, const std::string &text)
{
    ASSERT_TRUE(driver_click(control(id)));
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    // Typing nothing would leave the selected text standing, so Backspace deletes it.
    if (text.empty())
        driver_key(VK_BACK);
    else
        driver_type(text.c_str());
    // The user pauses: the file's check runs.
    driver_advance(CHECK_PAUSE_MS);
}

void WkerfaTest::choose(int field, const std::string &directory, const std::string &name)
{
    // Both texts go into the same field; the pause ending the first retype lets the directory be
    // checked before the name replaces it.
    retype(field, directory);
    retype(field, name);
}

void WkerfaTest::set_chunk(const std::string &text)
{
    retype(1, text);
    driver_key(VK_TAB);
}
