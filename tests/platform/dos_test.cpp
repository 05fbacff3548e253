// The DOS layer on a fixture tree: drive table, current directories and
// their DOS form, path mapping without regard to case, the removable-media
// query, wildcard matching and LB_DIR listings.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/dos.h"
#include "platform/dos/dos_dir.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/rtl.h"

namespace fs = std::filesystem;

namespace {

class DosTest : public ::testing::Test {
protected:
    fs::path root, floppy;

    void SetUp() override
    {
        root = fs::temp_directory_path() / ("kerfa_dos_" + std::to_string(getpid()));
        floppy = root.string() + "_a";
        fs::remove_all(root);
        fs::remove_all(floppy);
        fs::create_directories(root / "Sub" / "Deeper");
        fs::create_directories(root / ".git");
        fs::create_directories(floppy);
        for (const char *name : {"Alpha.TXT", "beta.txt", "README", "data.001", ".hidden", "ro.dat", "Same.txt", "SAME.TXT"})
            std::ofstream(root / name) << name;
        std::ofstream(root / "Sub" / "inner.txt") << "x";
        chmod((root / "ro.dat").c_str(), 0444);
        std::string table = "A=" + floppy.string() + ",removable;C=" + root.string() + ";D=" + (root / "Sub").string();
        ASSERT_EQ(dos_reset(table.c_str(), root.c_str()), 1);
    }

    void TearDown() override
    {
        fs::remove_all(root);
        fs::remove_all(floppy);
        dos_reset(nullptr, nullptr);
    }

    std::string cwd()
    {
        char buffer[81];
        return dos_getcwd(buffer, sizeof buffer) ? buffer : "(null)";
    }

    std::vector<std::string> listing(const char *pattern, unsigned attributes)
    {
        NameBlock block;
        EXPECT_GE(dos_dir_list(pattern, attributes, block), 0);
        std::vector<std::string> entries;
        for (size_t i = 0; i < block.size(); i++)
            entries.emplace_back(block[i]);
        std::sort(entries.begin(), entries.end());
        return entries;
    }
};

TEST_F(DosTest, CurrentDirectoryFollowsChangesInDosForm)
{
    struct Step {
        const char *chdir; // null: change drive instead
        int drive;
        int result;
        const char *cwd;
    };
    const Step steps[] = {
        {"SUB", 0, 0, "C:\\Sub"},          // relative, matched without regard to case
        {"deeper", 0, 0, "C:\\Sub\\Deeper"},
        {"..", 0, 0, "C:\\Sub"},
        {"\\", 0, 0, "C:\\"},
        {"..", 0, 0, "C:\\"},              // never above the root
        {"C:\\SUB\\DEEPER", 0, 0, "C:\\Sub\\Deeper"},
        {"NOWHERE", 0, -1, "C:\\Sub\\Deeper"},
        {"D:\\DEEPER", 0, 0, "C:\\Sub\\Deeper"}, // another drive's directory; the current drive stays
        {nullptr, 4, 0, "D:\\Deeper"},
        {nullptr, 2, -1, "D:\\Deeper"},    // B: is not in the table
        {nullptr, 3, 0, "C:\\Sub\\Deeper"}, // each drive keeps its own directory
        {"A:\\", 0, 0, "C:\\Sub\\Deeper"},
        {nullptr, 1, 0, "A:\\"},
    };
    EXPECT_EQ(cwd(), "C:\\");
    for (const Step &s : steps) {
        SCOPED_TRACE(s.chdir ? s.chdir : "drive " + std::to_string(s.drive));
        if (s.chdir)
            EXPECT_EQ(dos_chdir(s.chdir), s.result);
        else
            EXPECT_EQ(dos_chdrive(s.drive), s.result);
        EXPECT_EQ(cwd(), s.cwd);
    }
}

TEST_F(DosTest, StartDirectoryIsTheHostsCurrentOne)
{
    std::string table = "C=" + root.string();
    ASSERT_EQ(dos_reset(table.c_str(), (root / "Sub" / "Deeper").c_str()), 1);
    EXPECT_EQ(cwd(), "C:\\Sub\\Deeper");
    EXPECT_EQ(dos_getdrive(), 3);
    ASSERT_EQ(dos_reset(nullptr, "/"), 1); // the default table: C: is the host's root
    EXPECT_EQ(cwd(), "C:\\");
    EXPECT_EQ(dos_reset("C=/no/such/dir", "/"), 0);
}

TEST_F(DosTest, CurrentDirectoryThatDoesNotFitIsAnError)
{
    ASSERT_EQ(dos_chdir("SUB\\DEEPER"), 0);
    char small[12];
    EXPECT_EQ(dos_getcwd(small, sizeof small), nullptr); // "C:\Sub\Deeper" needs 14 bytes
    char fits[14];
    EXPECT_STREQ(dos_getcwd(fits, sizeof fits), "C:\\Sub\\Deeper");
}

TEST_F(DosTest, PathsMapToHostNames)
{
    struct Case {
        const char *dos;
        std::string host;
    };
    const Case cases[] = {
        {"C:\\ALPHA.TXT", (root / "Alpha.TXT").string()},
        {"alpha.txt", (root / "Alpha.TXT").string()},
        {"C:\\SUB\\INNER.TXT", (root / "Sub" / "inner.txt").string()},
        {"C:/Sub/../BETA.TXT", (root / "beta.txt").string()},
        {"C:\\SAME.TXT", (root / "SAME.TXT").string()}, // an exact match wins
        {"C:\\Same.txt", (root / "Same.txt").string()},
        {"C:\\NEW.TXT", (root / "NEW.TXT").string()},   // a name that is not there stays as written
        {"D:\\INNER.TXT", (root / "Sub" / "inner.txt").string()},
        {"Q:\\X", ""},                                   // no such drive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(dos_to_host(c.dos), c.host);
    }
}

// Names taken as written, from the current directory or a root: separators
// of either kind and repeated, "." and ".." folded (never above the root),
// the host's root as a drive, and a name written for a file to be made
// keeping its last part while the folders above it are found.
TEST_F(DosTest, PlainAndWrittenPathsFoldTheirNames)
{
    std::string table = "C=" + root.string() + ";E=/";
    ASSERT_EQ(dos_reset(table.c_str(), (root / "Sub").c_str()), 1);
    std::string r = root.string();
    struct Case {
        const char *dos;
        std::string plain, written;
    };
    const Case cases[] = {
        {"inner.TXT", r + "/Sub/inner.TXT", r + "/Sub/inner.TXT"},
        {"DEEPER\\x", r + "/Sub/DEEPER/x", r + "/Sub/Deeper/x"},
        {"..\\alpha.txt", r + "/alpha.txt", r + "/alpha.txt"},
        {"..\\..\\..\\SUB\\.\\", r + "/SUB", r + "/Sub"},
        {"C:", r + "/Sub", r + "/Sub"},
        {"C:\\", r, r},
        {"C:/SUB//DEEPER\\..\\n", r + "/SUB/n", r + "/Sub/n"},
        {"E:\\", "/", "/"},
        {"E:\\..", "/", "/"},
        {"E:\\tmp", "/tmp", "/tmp"},
        {"Q:\\X", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dos);
        EXPECT_EQ(dos_to_host_plain(c.dos), c.plain);
        EXPECT_EQ(dos_to_host_written(c.dos), c.written);
    }
}

// The name index of a directory follows the directory: a file another
// process adds, or one that goes, is seen at the next look-up, and a file this
// process creates through the file services is found in its own case.
TEST_F(DosTest, NameLookupsFollowTheDirectory)
{
    EXPECT_EQ(dos_to_host("C:\\LATER.TXT"), (root / "LATER.TXT").string());
    std::ofstream(root / "later.txt") << "x";
    EXPECT_EQ(dos_to_host("C:\\LATER.TXT"), (root / "later.txt").string());
    fs::remove(root / "later.txt");
    EXPECT_EQ(dos_to_host("C:\\LATER.TXT"), (root / "LATER.TXT").string());

    rtl_dos_paths = &dos_names;
    FILE *made = rtl_fopen("C:\\made.001", "wb");
    rtl_dos_paths = nullptr;
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(dos_to_host("C:\\MADE.001"), (root / "made.001").string());
}

// Every file service fails the one way on a DOS name with no host path (a
// drive not in the table): the failure's answer with errno ENOENT.
TEST_F(DosTest, FileServicesOnANameWithNoHostPathSetErrno)
{
    const char *name = "Q:\\NOWHERE.TXT";
    struct Case {
        const char *call;
        std::function<bool()> fails;
    };
    struct stat st;
    const Case cases[] = {
        {"rtl_stat", [&] { return rtl_stat(name, &st) == -1; }},
        {"rtl_fopen", [&] { return rtl_fopen(name, "wb") == nullptr; }},
        {"rtl_open", [&] { return rtl_open(name, O_WRONLY | O_CREAT, 0666) == -1; }},
        {"rtl_chmod", [&] { return rtl_chmod(name, 0444) == -1; }},
        {"rtl_remove", [&] { return rtl_remove(name) == -1; }},
    };
    rtl_dos_paths = &dos_names;
    for (const Case &c : cases) {
        errno = 0;
        EXPECT_TRUE(c.fails()) << c.call;
        EXPECT_EQ(errno, ENOENT) << c.call;
    }
    rtl_dos_paths = nullptr;
}

// A file read through the file services leaves its folder kept: the next
// name in it is opened there even after the folder was renamed, as from a
// command-line program's current directory, until the folder is forgotten
// (the program waited for the user) and the path is walked again. A folder
// that is not there, or is a file, fails the open as the host path does.
TEST_F(DosTest, OpensKeepTheirFolderUntilItIsForgotten)
{
    fs::create_directory(root / "K");
    for (const char *name : {"a.001", "a.002", "a.003"})
        std::ofstream(root / "K" / name) << name;
    auto opens = [](const char *name) {
        int fd = rtl_open(name, O_RDONLY, 0);
        if (fd >= 0)
            close(fd);
        return fd >= 0;
    };
    rtl_dos_paths = &dos_names;
    EXPECT_TRUE(opens("C:\\K\\a.001"));
    fs::rename(root / "K", root / "K2");
    EXPECT_TRUE(opens("C:\\K\\a.002"));
    rtl_forget_directory();
    errno = 0;
    EXPECT_FALSE(opens("C:\\K\\a.003"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_TRUE(opens("C:\\K2\\a.003"));
    errno = 0;
    EXPECT_FALSE(opens("C:\\Alpha.TXT\\a.001"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(opens("C:\\Sub\\inner.txt"));
    rtl_forget_directory();
    rtl_dos_paths = nullptr;
}

// Threads open names in two folders at once (the recovery's workers read
// pieces while the program goes on): each open reaches its own file, and a
// folder forgotten on one thread never closes what another one opened.
TEST_F(DosTest, OpensOnSeveralThreadsKeepTheirOwnFolders)
{
    for (const char *folder : {"K1", "K2"}) {
        fs::create_directory(root / folder);
        std::ofstream(root / folder / "f") << folder;
    }
    rtl_dos_paths = &dos_names;
    std::atomic<int> wrong{0}, running{4};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; i++) {
                const char *folder = (i + t) % 2 ? "K1" : "K2";
                int fd = rtl_open((std::string("C:\\") + folder + "\\f").c_str(), O_RDONLY, 0);
                char got[3] = {};
                if (fd < 0 || read(fd, got, 2) != 2 || std::string(got) != folder)
                    wrong++;
                if (fd >= 0 && close(fd) != 0)
                    wrong++;
                if (i % 7 == 0)
                    rtl_forget_directory();
            }
            running--;
        });
    while (running > 0)
        rtl_forget_directory();
    for (std::thread &t : threads)
        t.join();
    rtl_dos_paths = nullptr;
    EXPECT_EQ(wrong, 0);
}

// A name is found in its own spelling, else in the only other spelling the
// directory has; two or more other spellings are different files, none of
// them the one asked for, and the name stays as written (found nowhere).
TEST_F(DosTest, NameLookupsTakeTheOnlyOtherSpelling)
{
    struct Case {
        std::vector<const char *> names;
        const char *asked;
        const char *host;
    };
    const Case cases[] = {
        {{"piece.001"}, "pIeCe.001", "piece.001"},
        {{"PIECE.001"}, "pIeCe.001", "PIECE.001"},
        {{"Piece.001"}, "pIeCe.001", "Piece.001"},
        {{"piece.001", "Piece.001"}, "pIeCe.001", "pIeCe.001"},
        {{"piece.001", "PIECE.001", "Piece.001", "pIECE.001"}, "pIeCe.001", "pIeCe.001"},
        {{"pIece.001", "piEce.001"}, "pIeCe.001", "pIeCe.001"},
        {{"piece.001", "PIECE.001"}, "PIECE.001", "PIECE.001"},
        {{"piece.001", "PIECE.001"}, "piece.001", "piece.001"},
        {{"data.bin", "DATA.BIN", "Data.bin"}, "Data.bin", "Data.bin"},
    };
    // Each folder is asked once before it is listed (its name index) and
    // once after (its listing, sorted without regard to case).
    int n = 0;
    for (const Case &c : cases) {
        fs::path dir = root / ("cases" + std::to_string(n++));
        fs::create_directory(dir);
        for (const char *name : c.names)
            std::ofstream(dir / name) << name;
        std::string dos = "C:\\" + dir.filename().string() + "\\" + c.asked;
        for (const char *pass : {"index", "listing"}) {
            SCOPED_TRACE(dir.filename().string() + " " + c.asked + " " + pass);
            EXPECT_EQ(dos_to_host(dos.c_str()), (dir / c.host).string());
            NameBlock listed;
            ASSERT_GE(dos_dir_list(("C:\\" + dir.filename().string() + "\\*.*").c_str(), 0x0027, listed), 0);
        }
    }
}

// Threads that look up names in another spelling at once (the recovery
// code's workers opening pieces) each get the host's spelling, while the
// first of them builds the folder's index.
TEST_F(DosTest, NameLookupsFromSeveralThreads)
{
    fs::create_directory(root / "many");
    for (int i = 1; i <= 2000; i++)
        std::ofstream(root / "many" / ("piece." + std::to_string(1000 + i)));
    for (int round = 0; round < 20; round++) {
        // A new time stamp: each round builds the index afresh.
        struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000 + round, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (root / "many").c_str(), times, 0), 0);
        std::atomic<int> wrong{0};
        std::vector<std::thread> crew;
        for (int t = 0; t < 4; t++)
            crew.emplace_back([&, t] {
                for (int i = 1 + t; i <= 2000; i += 4) {
                    std::string dos = "C:\\MANY\\PIECE." + std::to_string(1000 + i);
                    if (dos_to_host(dos.c_str()) != (root / "many" / ("piece." + std::to_string(1000 + i))).string())
                        wrong++;
                }
            });
        for (std::thread &t : crew)
            t.join();
        ASSERT_EQ(wrong.load(), 0) << "round " << round;
    }
}

// A file to be written is made as it is named, beside a file of another
// spelling; what is read still finds the only other spelling.
TEST_F(DosTest, WrittenNamesKeepTheirSpelling)
{
    fs::create_directory(root / "w");
    std::ofstream(root / "w" / "PIECE.001") << "old";
    EXPECT_EQ(dos_to_host_written("C:\\W\\piece.001"), (root / "w" / "piece.001").string());
    EXPECT_EQ(dos_to_host("C:\\W\\piece.001"), (root / "w" / "PIECE.001").string());
    rtl_dos_paths = &dos_names;
    FILE *made = rtl_fopen("C:\\W\\piece.001", "wb");
    struct stat st;
    int found = rtl_stat_written("C:\\W\\piece.002", &st);
    rtl_dos_paths = nullptr;
    ASSERT_NE(made, nullptr);
    std::fclose(made);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(fs::file_size(root / "w" / "PIECE.001"), 3u);
    EXPECT_EQ(fs::file_size(root / "w" / "piece.001"), 0u);
    // Now there are two spellings: each is found as itself, a third as none.
    EXPECT_EQ(dos_to_host("C:\\W\\Piece.001"), (root / "w" / "Piece.001").string());
    EXPECT_EQ(dos_to_host("C:\\W\\piece.001"), (root / "w" / "piece.001").string());
}

// A directory of thousands of pieces, in lower, upper and mixed case, some
// made by this process after the index was read: each is found from a name
// in another case, and a name that is not there stays as written.
TEST_F(DosTest, NameLookupsInAFolderOfThousands)
{
    fs::create_directory(root / "many");
    auto name_of = [](int i) {
        std::string number = std::to_string(i);
        return i % 3 == 0 ? "low." + number : i % 3 == 1 ? "HIGH." + number : "Mixed." + number;
    };
    auto swapped = [](std::string name) {
        for (char &c : name)
            c = std::islower((unsigned char)c) ? (char)std::toupper((unsigned char)c) : (char)std::tolower((unsigned char)c);
        return name;
    };
    const int old_files = 3000, new_files = 3000;
    for (int i = 0; i < old_files; i++)
        std::ofstream(root / "many" / name_of(i));
    EXPECT_EQ(dos_to_host("C:\\MANY\\NONE.TXT"), (root / "many" / "NONE.TXT").string());
    rtl_dos_paths = &dos_names;
    for (int i = old_files; i < old_files + new_files; i++) {
        FILE *made = rtl_fopen(("C:\\many\\" + name_of(i)).c_str(), "wb");
        ASSERT_NE(made, nullptr);
        std::fclose(made);
    }
    rtl_dos_paths = nullptr;
    for (int i = 0; i < old_files + new_files; i++) {
        std::string dos = "C:\\MANY\\" + swapped(name_of(i));
        ASSERT_EQ(dos_to_host(dos.c_str()), (root / "many" / name_of(i)).string()) << dos;
    }
    EXPECT_EQ(dos_to_host("C:\\MANY\\low.x"), (root / "many" / "low.x").string());
}

TEST_F(DosTest, RemovableMediaQuery)
{
    struct Case {
        int drive;
        unsigned short ax;
        unsigned short carry;
    };
    const Case cases[] = {{1, 0, 0}, {3, 1, 0}, {0, 1, 0}, {2, 0x0F, 1}, {26, 0x0F, 1}};
    // The drive in BL through the byte view, or in BX through the word view.
    for (const Case &c : cases)
        for (bool bytes : {true, false}) {
            SCOPED_TRACE(c.drive);
            union REGS r {};
            r.x.ax = 0x4408;
            if (bytes)
                r.h.bl = (unsigned char)c.drive;
            else
                r.x.bx = (unsigned short)c.drive;
            union REGS out;
            intdos(&r, &out);
            EXPECT_EQ(out.x.ax, c.ax);
            EXPECT_EQ(out.x.cflag, c.carry);
        }
    union REGS other {};
    other.x.ax = 0x4400;
    intdos(&other, &other);
    EXPECT_EQ(other.x.cflag, 1);
    EXPECT_EQ(other.x.ax, 1);
}

TEST(DosMatch, WildcardsWorkOnNameAndExtension)
{
    struct Case {
        const char *pattern, *name;
        int match;
    };
    const Case cases[] = {
        {"*.*", "ANYTHING.TXT", 1}, {"*.*", "README", 1},     {"*.*", "..", 1},
        {"*", "README", 1},         {"*", "A.TXT", 0},        {"*.", "README", 1},
        {"*.TXT", "alpha.txt", 1},  {"*.TXT", "ALPHA.DAT", 0}, {"A?.TXT", "AB.TXT", 1},
        {"A?.TXT", "A.TXT", 1},     {"A?.TXT", "ABC.TXT", 0}, {"*.001", "data.001", 1},
        {"*.001", "data.0011", 0},  {"DATA.*", "data", 1},    {"?", "AB", 0},
        {"*.TXT", "..", 0},         {"R*", "readme", 1},      {"a.b.c", "A.B.C", 1},
        // Names without wildcards: the spelling in either case, and a dot
        // more or less only where a part is empty.
        {"OUT.BIN", "out.bin", 1},  {"OUT.BIN", "OUT.BINS", 0}, {"OUT.BIN", "OUT.BI", 0},
        {"OUT.BIN", "OUT", 0},      {"A", "a.", 1},           {"A.", "a", 1},
        {".x", ".X", 0},            {"..", "..", 0},          {"*.*", ".hidden", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
        EXPECT_EQ(dos_match(c.pattern, c.name), c.match);
    }
}

TEST_F(DosTest, ListingsForListBoxes)
{
    using V = std::vector<std::string>;
    struct Case {
        const char *pattern;
        unsigned attributes;
        V expected;
    };
    const Case cases[] = {
        {"*.*", 0x0027, V{".hidden", "Alpha.TXT", "README", "SAME.TXT", "Same.txt", "beta.txt", "data.001", "ro.dat"}},
        {"*.*", 0x0000, V{"Alpha.TXT", "README", "SAME.TXT", "Same.txt", "beta.txt", "data.001", "ro.dat"}},
        {"*.TXT", 0x0027, V{"Alpha.TXT", "SAME.TXT", "Same.txt", "beta.txt"}},
        {"*.001", 0x0027, V{"data.001"}},
        {"*.*", 0x8001, V{"ro.dat"}}, // read-only files alone
        {"*.*", 0xC010, V{"[-a-]", "[-c-]", "[-d-]", "[Sub]"}},
        {"SUB\\*.*", 0xC010, V{"[-a-]", "[-c-]", "[-d-]", "[..]", "[Deeper]"}},
        {"C:\\SUB\\*.TXT", 0x0027, V{"inner.txt"}},
        {"*.*", 0x8010, V{"[Sub]"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.attributes));
        EXPECT_EQ(listing(c.pattern, c.attributes), c.expected);
    }
    NameBlock none;
    EXPECT_EQ(dos_dir_list("C:\\NOWHERE\\*.*", 0x0027, none), -1);
}

// A listing comes out in the list box's order, case folded as strcasecmp
// does, whatever the names share: their first 8 or 16 bytes, a length
// either side of those, a case, bytes of UTF-8.
TEST_F(DosTest, ListingsComeOutInCaseFoldedOrder)
{
    fs::create_directory(root / "order");
    std::vector<std::string> names = {
        "a",          "A.b",        "piece.001",       "PIECE.0010",       "piece.002",         "Piece.1000",
        "abcdefgh",   "ABCDEFGH1",  "abcdefg",         "abcdefghijklmnop", "ABCDEFGHIJKLMNOP",  "abcdefghijklmnopq",
        "abcdefghijklmnoQ", "abcdefghijklmnopA", "abcdefghijklmnop[", "abcdefghijklmnop_", "z\xc3\xa9t\xc3\xa9",
        "Z\xc3\x89T\xc3\x89", "zeta",       "[x",         "_x",               "abcdefghijklmnop.long.tail.Z",
        "ABCDEFGHIJKLMNOP.long.tail.a",
    };
    for (const std::string &name : names)
        std::ofstream(root / "order" / name);
    NameBlock block;
    ASSERT_EQ(dos_dir_list("C:\\ORDER\\*.*", 0x0027, block), (int)names.size());
    std::vector<std::string> listed;
    for (size_t i = 0; i < block.size(); i++)
        listed.emplace_back(block[i]);
    for (size_t i = 1; i < listed.size(); i++)
        EXPECT_LE(strcasecmp(listed[i - 1].c_str(), listed[i].c_str()), 0) << listed[i - 1] << " " << listed[i];
    std::sort(names.begin(), names.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
}

// A listing read ahead on its own thread is the folder's listing, and a
// folder changed while it was read is read again.
TEST_F(DosTest, ListingsReadAheadAreTheFoldersOwn)
{
    using V = std::vector<std::string>;
    dos_dir_read_ahead("C:\\SUB");
    EXPECT_EQ(listing("SUB\\*.*", 0x0027), (V{"inner.txt"}));
    dos_dir_read_ahead("C:\\SUB");
    std::ofstream(root / "Sub" / "late.txt");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (root / "Sub").c_str(), times, 0), 0);
    EXPECT_EQ(listing("SUB\\*.*", 0x0027), (V{"inner.txt", "late.txt"}));
    // One read ahead and never asked for is let go by the next.
    dos_dir_read_ahead("C:\\");
    dos_dir_read_ahead("C:\\SUB");
    EXPECT_EQ(listing("*.TXT", 0x0027), (V{"Alpha.TXT", "SAME.TXT", "Same.txt", "beta.txt"}));
}

// A file this process makes, renames or removes through the file services
// shows in the next listing without the folder being read again; a change
// made by another beforehand is never lost to it.
TEST_F(DosTest, ListingsKeepUpWithTheProcessOwnChanges)
{
    const rtl_names *saved = rtl_dos_paths;
    rtl_dos_paths = &dos_names;
    using V = std::vector<std::string>;
    const V before = listing("*.*", 0x0027);
    auto with = [&before](V extra) {
        extra.insert(extra.end(), before.begin(), before.end());
        std::sort(extra.begin(), extra.end());
        return extra;
    };
    // Another program's file, given a time stamp of its own so that the
    // folder cannot look unchanged.
    std::ofstream(root / "foreign.dat");
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, root.c_str(), times, 0), 0);
    int fd = rtl_open("C:\\.mendra-tmp", O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(listing("*.*", 0x0027), with({".mendra-tmp", "foreign.dat"}));
    ASSERT_EQ(rtl_rename("C:\\.mendra-tmp", "C:\\Joined.bin"), 0);
    // A name given to the folder behind the rename's back, its time stamp
    // put back as the rename left it: only a listing kept through the
    // rename misses it, one read again would show it.
    struct stat st;
    ASSERT_EQ(stat(root.c_str(), &st), 0);
    std::ofstream(root / "unseen.dat");
    struct timespec kept[2] = {{0, UTIME_OMIT}, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, root.c_str(), kept, 0), 0);
    EXPECT_EQ(listing("*.*", 0x0027), with({"Joined.bin", "foreign.dat"}));
    fs::remove(root / "unseen.dat");
    ASSERT_EQ(rtl_remove("C:\\Joined.bin"), 0);
    EXPECT_EQ(listing("*.*", 0x0027), with({"foreign.dat"}));
    rtl_dos_paths = saved;
}

// The packed store keeps every name whole and in place through insertions
// in the middle and through the repacking that erasures bring.
TEST(NameBlock, InsertEraseAndRepack)
{
    NameBlock b;
    std::vector<std::string> model;
    for (int i = 0; i < 200; i++) {
        std::string name = "PIECE." + std::to_string(i) + std::string((size_t)(i % 7), 'x');
        size_t at = (size_t)(i * 37) % (model.size() + 1);
        EXPECT_EQ(b.insert(at, name), at);
        model.insert(model.begin() + (std::ptrdiff_t)at, name);
    }
    for (int i = 0; i < 150; i++) {
        size_t at = (size_t)(i * 53) % model.size();
        b.erase(at);
        model.erase(model.begin() + (std::ptrdiff_t)at);
        ASSERT_EQ(b.size(), model.size());
        for (size_t k = 0; k < model.size(); k++) {
            ASSERT_EQ(b[k], model[k]) << "after " << i + 1 << " erasures";
            ASSERT_EQ(b.c_str(k)[model[k].size()], '\0');
        }
    }
    b.push_back("");
    EXPECT_EQ(b[b.size() - 1], "");

    // Equal names (without regard to case) keep the order they came in.
    NameBlock names;
    for (const char *name : {"b", "B", "a", "[x]", "b", "A"})
        names.push_back(name);
    names.sort(strcasecmp);
    std::vector<std::string> sorted;
    for (size_t k = 0; k < names.size(); k++)
        sorted.emplace_back(names[k]);
    EXPECT_EQ(sorted, (std::vector<std::string>{"[x]", "a", "A", "b", "B", "b"}));
    b.clear();
    EXPECT_TRUE(b.empty());
}

} // namespace
