// wmendra with recovery files, on the headless display: a set kerfa
// --recovery cut, with pieces lost and damaged, joins byte for byte and
// says what it rebuilt in one box at the end; one loss too many fails
// before anything is written; on a removable drive the disk prompt comes
// before the rebuild; Test set names the damage and says the set can be
// rebuilt.
#include <filesystem>
#include <fstream>

#include "platform/dos/dos.h"
#include "tests/win/join/wmendra_fixture.h"
#include "win/shell/shell.h"

namespace {

class Rebuild : public WmendraTest {
protected:
    // A set of five pieces with two recovery files, its second piece lost and
    // its fourth flipped.
    void damaged_set(void)
    {
        source = content(5 * 20000 - 333);
        write("SOURCE.BIN", source);
        ASSERT_EQ(kerfa({"--recovery", "2", "SOURCE.BIN", "SET", "20000"}).status, 0);
        std::filesystem::remove(host_file("SET.002"));
        std::fstream flip(host_file("SET.004"), std::ios::in | std::ios::out | std::ios::binary);
        flip.seekp(5000);
        flip.put('\x5A');
    }

    void join(const char *output)
    {
        start();
        type_into(0, "SET.001");
        type_into(2, output);
        messages();
        accept();
    }

    std::string source;
};

const std::string REBUILT_BOX = "Unit 2 is missing\n"
                                "Unit 2 rebuilt from recovery data\n"
                                "Unit 4 is damaged: it is not the piece the recovery files describe\n"
                                "Unit 4 rebuilt from recovery data\n";

TEST_F(Rebuild, LostAndDamagedPiecesRebuiltWithOneBoxAtTheEnd)
{
    damaged_set();
    join("JOINED.BIN");
    EXPECT_EQ(messages(), std::vector<std::string>{REBUILT_BOX});
    EXPECT_TRUE(read_file("JOINED.BIN") == source);
}

TEST_F(Rebuild, OneLossTooManyFailsBeforeWriting)
{
    damaged_set();
    std::filesystem::remove(host_file("SET.r01"));
    join("JOINED.BIN");
    EXPECT_EQ(messages(), (std::vector<std::string>{"2 pieces are lost or damaged; the recovery files can rebuild 1.\n",
                                                     "Join aborted.\n"}));
    EXPECT_EQ(host_file("JOINED.BIN"), "");
}

TEST_F(Rebuild, RemovableDriveAsksForTheDiskFirst)
{
    damaged_set();
    ASSERT_EQ(dos_reset(("C=" + dir + ",removable").c_str(), dir.c_str()), 1);
    answers = {IDCANCEL};
    join("JOINED.BIN");
    EXPECT_EQ(messages(), (std::vector<std::string>{"Please insert disk containing\nthe file \"C:\\SET.002\"\n",
                                                     REBUILT_BOX}));
    EXPECT_TRUE(read_file("JOINED.BIN") == source);
}

TEST_F(Rebuild, TestSetNamesTheDamageAndSaysItCanBeRebuilt)
{
    damaged_set();
    start();
    type_into(0, "SET.001");
    messages();
    EXPECT_TRUE(driver_menu(main, "File", "Test set"));
    std::vector<std::string> boxes = messages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("SET.002: Unit 2 rebuilt from recovery data\n"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("SET.004: Unit 4 is damaged"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("The set is damaged; its recovery files rebuild it.\n"), std::string::npos) << boxes[0];
}

} // namespace
