// Test set from wmendra's File menu, on the headless display: the set of the
// chosen piece is read as a join reads it, nothing is written, and one box
// names every problem (cut with a count when many) and shows the SHA-256 of
// the data, which must be sha256sum's of the source.
#include <cstdio>
#include <filesystem>
#include <set>

#include "tests/win/join/wmendra_fixture.h"
#include "win/shell/shell.h"

namespace {

class TestSet : public WmendraTest {
protected:
    // Chooses the piece, picks Test set and answers the result box; the
    // texts of every box shown meanwhile.
    std::vector<std::string> test(const char *chosen)
    {
        start();
        if (snapshot) {
            // The result box, as the user sees it, among the artefacts.
            driver_on_modal([this](const ModalRecord &box) {
                if (box.message_box && (box.type & MB_TYPEMASK) == MB_OK) {
                    EXPECT_TRUE(driver_snapshot(box.window, snapshot));
                    return IDOK;
                }
                return answers.empty() ? IDCANCEL : answers.front();
            });
        }
        type_into(0, chosen);
        messages();
        std::set<std::string> before = files();
        driver_record_messages(1);
        EXPECT_TRUE(driver_menu(main, "File", "Test set"));
        driver_record_messages(0);
        // The progress window is not the first window made here (the menu's
        // popup is): it is the one that hears of the first block.
        progress.clear();
        HWND bar = 0;
        for (const MessageRecord &m : driver_messages()) {
            if (!bar && m.message == PROGRESS_PIECE)
                bar = m.hwnd;
            if (bar && m.hwnd == bar && m.message == PROGRESS_TOTAL)
                progress.push_back({m.message, m.wParam, m.lParam});
        }
        EXPECT_EQ(files(), before) << "the test wrote into the folder";
        return messages();
    }

    const char *snapshot = nullptr;

    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir))
            names.insert(entry.path().filename().string() + ":" +
                         std::to_string(std::filesystem::file_size(entry.path())));
        return names;
    }

    // sha256sum's digest of bytes, from a file beside the test's folder.
    std::string sha256sum(const std::string &bytes) const
    {
        std::string file = dir + ".source";
        FILE *out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        FILE *digest = popen(("sha256sum '" + file + "'").c_str(), "r");
        char hex[65] = "";
        EXPECT_EQ(std::fscanf(digest, "%64s", hex), 1);
        pclose(digest);
        std::remove(file.c_str());
        return hex;
    }
};

std::string question(const std::string &piece_name)
{
    return "Please insert disk containing\nthe file \"" + piece_name + "\"\n";
}

TEST_F(TestSet, WholeSetShowsTheDigestOfTheSource)
{
    std::string source = content(3 * 70000 + 17);
    write_set("REPORT", cut(source, 70000, "REPORT.TXT"));
    snapshot = ARTEFACT_DIR "/wmendra_test_set_whole.png";
    std::vector<std::string> boxes = test("REPORT.002");
    ASSERT_EQ(boxes.size(), 1u);
    std::string digest = sha256sum(source), grouped;
    for (int group = 0; group < 8; group++)
        grouped += (group % 4 ? " " : "\n") + digest.substr(8 * group, 8);
    EXPECT_EQ(boxes[0], "Pieces found: 4 of 4\nBytes: 210017\nSHA-256:" + grouped + "\nThe set is whole.\n");
    // The overall bar moves as in a join, piece by piece to full.
    EXPECT_EQ(progress, (std::vector<progress_step>{
                            {PROGRESS_TOTAL, 1, 4}, {PROGRESS_TOTAL, 2, 4}, {PROGRESS_TOTAL, 3, 4}, {PROGRESS_TOTAL, 4, 4}}));
}

TEST_F(TestSet, EveryBadPieceIsNamedInOneRun)
{
    std::string source = content(5000);
    std::vector<std::string> pieces = cut(source, 1000, "D.DAT");
    pieces[1][100] ^= 1;                       // a bad checksum
    pieces[2] = "";                            // missing: the prompt is cancelled
    pieces[3] = pieces[3].substr(0, 500);      // cut short
    write_set("D", pieces);
    answers = {IDCANCEL};
    snapshot = ARTEFACT_DIR "/wmendra_test_set.png";
    std::vector<std::string> boxes = test("D.001");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], question("C:\\D.003"));
    EXPECT_EQ(boxes[1], "D.002: Unit 2 has incorrect check sum\n"
                        "D.003: missing\n"
                        "D.004: Unexpected End Of File - file is too short.\n"
                        "\nPieces found: 4 of 5\nBytes: 3000\nThe set is not whole.\n");
}

TEST_F(TestSet, ManyProblemsAreCutWithACount)
{
    // Forty pieces, every second one missing: every prompt cancelled.
    std::vector<std::string> pieces = cut(content(40 * 100), 100, "M.DAT");
    for (size_t unit = 1; unit < pieces.size(); unit += 2)
        pieces[unit] = "";
    write_set("M", pieces);
    std::vector<std::string> boxes = test("M.001");
    ASSERT_EQ(boxes.size(), 21u);
    const std::string &result = boxes.back();
    EXPECT_EQ(result.find("M.002: missing\nM.004: missing\n"), 0u) << result;
    size_t more = result.find("... and ");
    ASSERT_NE(more, std::string::npos) << result;
    unsigned listed = 0;
    for (size_t at = 0; (at = result.find(": missing\n", at)) != std::string::npos; at++)
        listed++;
    EXPECT_EQ(result.substr(more), "... and " + std::to_string(20 - listed) +
                                       " more\n\nPieces found: 20 of 40\nBytes: 2000\nThe set is not whole.\n");
    EXPECT_LT(result.size(), MESSAGE_ROOM);
}

TEST_F(TestSet, CancelStopsTheTest)
{
    std::vector<std::string> pieces = cut(content(3 * 70000), 70000, "C.DAT");
    write_set("C", pieces);
    bool clicked = false;
    driver_on_peek([&] {
        if (!clicked && progress_window) {
            clicked = true;
            driver_click(driver_find(5, progress_window));
        }
    });
    std::vector<std::string> boxes = test("C.001");
    driver_on_peek(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("The test was cancelled.\n"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes[0].find("SHA-256"), std::string::npos) << boxes[0];
}

} // namespace
