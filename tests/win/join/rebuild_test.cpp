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

// Every pattern of up to N lost, cut or flipped files of a three-piece set,
// data pieces and recovery files, for N from 1 to 3: the join gives the
// source back and the box names exactly the data pieces rebuilt.
TEST_F(Rebuild, EveryPatternOfUpToNLossesJoins)
{
    const char *const kinds[] = {"lost", "cut", "flipped"};
    int kind = 0;
    for (int n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            if (entry.path().filename().string().rfind("SET.", 0) == 0)
                std::filesystem::remove(entry.path());
        source = content(3 * 3000 - 77);
        write("SOURCE.BIN", source);
        ASSERT_EQ(kerfa({"--recovery", std::to_string(n), "SOURCE.BIN", "SET", "3100"}).status, 0);
        std::vector<std::string> names = {"SET.001", "SET.002", "SET.003"};
        for (int r = 1; r <= n; r++)
            names.push_back("SET.r0" + std::to_string(r));
        std::vector<std::string> originals;
        for (const std::string &name : names)
            originals.push_back(read_file(name));
        driver_reset();
        start();
        for (unsigned pattern = 1; pattern < 1u << names.size(); pattern++) {
            if (__builtin_popcount(pattern) > n)
                continue;
            std::string expected, label;
            for (size_t i = 0; i < names.size(); i++) {
                if (!(pattern & (1u << i)))
                    continue;
                const char *how = kinds[kind++ % 3];
                label += names[i] + " " + how + "; ";
                std::string bytes = originals[i];
                if (how == std::string("lost")) {
                    std::filesystem::remove(path(names[i]));
                    if (i < 3)
                        expected += "Unit " + std::to_string(i + 1) + " is missing\n";
                } else {
                    if (how == std::string("cut"))
                        bytes.resize(bytes.size() / 2);
                    else
                        bytes[bytes.size() / 2] ^= 0x5A;
                    write(names[i], bytes);
                    if (i < 3)
                        expected += "Unit " + std::to_string(i + 1) +
                                    " is damaged: it is not the piece the recovery files describe\n";
                }
                if (i < 3)
                    expected += "Unit " + std::to_string(i + 1) + " rebuilt from recovery data\n";
            }
            SCOPED_TRACE(label);
            // The user chooses a piece that is there; the join starts from the first anyway.
            std::string chosen;
            for (int i = 2; i >= 0; i--)
                if (!host_file(names[i]).empty())
                    chosen = names[i];
            if (chosen.empty())
                chosen = "SET.r0" + std::to_string(n);
            std::filesystem::remove(path("JOINED.BIN"));
            type_into(0, chosen.c_str());
            type_into(2, "JOINED.BIN");
            messages();
            accept();
            EXPECT_EQ(messages(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
            EXPECT_TRUE(read_file("JOINED.BIN") == source);
            for (size_t i = 0; i < names.size(); i++)
                write(names[i], originals[i]);
        }
    }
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
