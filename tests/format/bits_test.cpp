// Protection bits on real files: what getbits reads from a mode, and what
// setbits makes of a mode, keeping every bit it is not about.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

using test_files::temp_dir;

mode_t mode_of(const std::string &path)
{
    struct stat st;
    EXPECT_EQ(0, stat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

std::string make_file(const temp_dir &dir, mode_t mode)
{
    std::string path = dir / "file";
    test_files::write_file(path, {1, 2, 3});
    EXPECT_EQ(0, chmod(path.c_str(), mode));
    return path;
}

TEST(Getbits, FromTheOwnersPermissions)
{
    const struct {
        mode_t mode;
        uint32_t bits;
    } cases[] = {
        {0644, 0},
        {0600, 0},
        {0444, BITS_NO_WRITE},
        {0466, BITS_NO_WRITE},  // only the owner's permission counts
        {0244, BITS_NO_READ},
        {0200, BITS_NO_READ},
        {0044, BITS_NO_WRITE | BITS_NO_READ},
        {0000, BITS_NO_WRITE | BITS_NO_READ},
        {04755, 0},
    };
    temp_dir dir;
    for (const auto &c : cases) {
        std::string path = make_file(dir, c.mode);
        EXPECT_EQ(c.bits, getbits(path.c_str())) << std::oct << c.mode;
    }
}

TEST(Getbits, NoStatusGivesNoBits)
{
    temp_dir dir;
    EXPECT_EQ(0u, getbits((dir / "missing").c_str()));
}

TEST(Setbits, ChangesOnlyReadAndWrite)
{
    const struct {
        mode_t before;
        uint32_t bits;
        mode_t after;
    } cases[] = {
        {0644, BITS_NO_WRITE, 0444},                 // read-only: every write bit goes
        {0666, BITS_NO_WRITE, 0444},
        {0755, BITS_NO_WRITE, 0555},                 // execute bits stay
        {0444, 0, 0644},                             // writable again for the owner
        {0400, 0, 0600},
        {0000, 0, 0600},
        {0751, 0, 0751},
        {0644, BITS_NO_READ, 0200},                  // every read bit goes
        {0640, BITS_NO_WRITE | BITS_NO_READ, 0000},
        {04755, BITS_NO_WRITE, 04555},               // set-user-id stays
        {02711, 0, 02711},
        {0644, 0xFFFFFFF3u, 0644},                   // bits other than 4 and 8 mean nothing
    };
    temp_dir dir;
    for (const auto &c : cases) {
        std::string path = make_file(dir, c.before);
        EXPECT_EQ(0, setbits(path.c_str(), c.bits, 0));
        EXPECT_EQ(c.after, mode_of(path)) << std::oct << c.before << " with bits " << std::dec << c.bits;
        EXPECT_EQ(c.bits & (BITS_NO_WRITE | BITS_NO_READ), getbits(path.c_str()));
    }
}

TEST(Setbits, LeavesTheTimeStampAlone)
{
    temp_dir dir;
    std::string path = make_file(dir, 0644);
    struct utimbuf times = {1000000, 2000000};
    ASSERT_EQ(0, utime(path.c_str(), &times));
    EXPECT_EQ(0, setbits(path.c_str(), BITS_NO_WRITE, 123456789));
    struct stat st;
    ASSERT_EQ(0, stat(path.c_str(), &st));
    EXPECT_EQ(2000000, st.st_mtime);
}

TEST(Setbits, MissingFileFails)
{
    temp_dir dir;
    EXPECT_EQ(-1, setbits((dir / "missing").c_str(), 0, 0));
}

// A joined output may be a device or a pipe (mendra set /dev/null checks a set
// without keeping it): its mode is shared, so a read-only source must not
// take the write bits away from it.
TEST(Setbits, LeavesAFileThatIsNotRegularAlone)
{
    temp_dir dir;
    std::string fifo = dir / "fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0666));
    ASSERT_EQ(0, chmod(fifo.c_str(), 0666));
    for (uint32_t bits : {(uint32_t)BITS_NO_WRITE, (uint32_t)BITS_NO_READ, 0u}) {
        EXPECT_EQ(-1, setbits(fifo.c_str(), bits, 0)) << bits;
        EXPECT_EQ(0666u, mode_of(fifo)) << bits;
    }
    std::string subdir = dir / "subdir";
    ASSERT_EQ(0, mkdir(subdir.c_str(), 0755));
    ASSERT_EQ(0, chmod(subdir.c_str(), 0755));
    EXPECT_EQ(-1, setbits(subdir.c_str(), BITS_NO_WRITE, 0));
    EXPECT_EQ(0755u, mode_of(subdir));
}

} // namespace
