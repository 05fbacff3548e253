// Names on a disk whose names have case, through wkerfa's window: a typed
// name is taken as typed and finds the file of that spelling, or the only
// other spelling the folder holds (which then shows in the field); the pieces
// carry the host's spelling and are named as the base was typed; and a path
// too long for the chunk size is refused before a piece is written.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/win/split/wkerfa_fixture.h"
#include "win/shell/shell.h"

namespace {

using Names = WkerfaTest;

// The NAME chunk of a piece: the 4-byte length at 52, the name after it.
std::string stored_name(const std::string &piece)
{
    if (piece.size() < 56)
        return "";
    uint32_t length = (uint8_t)piece[52] << 24 | (uint8_t)piece[53] << 16 | (uint8_t)piece[54] << 8 | (uint8_t)piece[55];
    return piece.substr(56, length);
}

std::string selected_entry(HWND list)
{
    int index = driver_list_selection(list);
    return index < 0 ? "" : driver_list(list)[index];
}

// Rows of {typed, what the field then shows, the file chosen (its bytes), the
// list's selection}: a spelling that exists is itself, the only other
// spelling is taken and shown, two other spellings are none.
TEST_F(Names, ATypedNameFindsItsOwnSpellingOrTheOnlyOther)
{
    write("c/SUB/data.bin", "lower case");
    write("c/SUB/DATA.BIN", "upper case!");
    write("c/SUB/Résumé 2024.pdf", "a resume");
    struct row {
        const char *typed, *field, *bytes, *selected;
    } rows[] = {
        {"data.bin", "data.bin", "lower case", "data.bin"},
        {"DATA.BIN", "DATA.BIN", "upper case!", "DATA.BIN"},
        {"Data.Bin", "Data.Bin", nullptr, ""},
        {"résumé 2024.PDF", "Résumé 2024.pdf", "a resume", "Résumé 2024.pdf"},
        {"Résumé 2024.pdf", "Résumé 2024.pdf", "a resume", "Résumé 2024.pdf"},
    };
    retype(0, "C:\\SUB\\");
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        retype(0, r.typed);
        EXPECT_EQ(driver_text(control(0)), r.field);
        EXPECT_EQ(selected_entry(control(2)), r.selected);
        if (!r.bytes) {
            EXPECT_TRUE(file_info == nullptr);
            continue;
        }
        ASSERT_NE(file_info, nullptr);
        EXPECT_EQ(file_info->size, (int64_t)std::string(r.bytes).size());
        EXPECT_EQ(in_name, std::string(r.field));
    }
}

// The split takes the file typed, stores the host's spelling and names the
// pieces as the base was typed, beside pieces of another spelling.
TEST_F(Names, TheSplitTakesTheTypedFileAndKeepsEverySpelling)
{
    write("c/SUB/data.bin", std::string(3000, 'l'));
    write("c/SUB/DATA.BIN", std::string(5000, 'U'));
    write("c/Résumé 2024.pdf", std::string(1500, 'r'));
    write("c/PIECE.001", "not to be touched");
    struct row {
        const char *dir, *typed, *base;
        const char *piece, *name;
        char fill;
    } rows[] = {
        {"C:\\SUB\\", "data.bin", "piece", "c/piece.001", "C:\\SUB\\data.bin", 'l'},
        {"C:\\SUB\\", "DATA.BIN", "Upper", "c/Upper.001", "C:\\SUB\\DATA.BIN", 'U'},
        {"C:\\", "RÉSUMÉ 2024.PDF", "cv", "c/cv.001", nullptr, 0}, // É is no ASCII letter: no match
        {"C:\\", "résumé 2024.PDF", "cv", "c/cv.001", "C:\\Résumé 2024.pdf", 'r'},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.typed);
        choose(0, r.dir, r.typed);
        if (!r.name) {
            EXPECT_EQ(file_info, nullptr);
            continue;
        }
        choose(3, "C:\\", r.base);
        set_chunk("1024");
        accept();
        ASSERT_TRUE(exists(r.piece));
        std::string piece = read(r.piece);
        EXPECT_EQ(stored_name(piece), r.name);
        EXPECT_NE(piece.find(std::string(100, r.fill)), std::string::npos);
    }
    EXPECT_EQ(read("c/PIECE.001"), "not to be touched");
}

// The piece count of every spelling is its own file's.
TEST_F(Names, TheFileInformationOfEachSpellingIsItsOwn)
{
    write("c/report.txt", std::string(100, 'a'));
    write("c/Report.txt", std::string(2000, 'b'));
    write("c/REPORT.TXT", std::string(30000, 'c'));
    set_chunk("1024");
    for (auto [name, size] : std::vector<std::pair<const char *, int64_t>>{
             {"report.txt", 100}, {"Report.txt", 2000}, {"REPORT.TXT", 30000}, {"report.txt", 100}}) {
        SCOPED_TRACE(name);
        retype(0, name);
        ASSERT_NE(file_info, nullptr);
        EXPECT_EQ(file_info->size, size);
    }
}

// A path so long that a piece of the chunk size has no room for data: no
// piece count, and Accept says so and writes nothing.
TEST_F(Names, APathTooLongForTheChunkSizeIsRefused)
{
    // C:\ and nine directories of 99 characters and a name: 969 characters,
    // so D = 1024 - 76 - 969 - 1 = -22.
    std::string dos = "C:", below = "c";
    for (int i = 0; i < 9; i++) {
        std::string part(99, (char)('a' + i));
        dos += "\\" + part;
        below += "/" + part;
    }
    std::filesystem::create_directories(host(below));
    std::string name = std::string(63, 'f') + ".in";
    ASSERT_EQ(dos.size() + 1 + name.size(), 969u);
    write(below + "/" + name, std::string(6000, 'x'));
    driver_on_modal([](const ModalRecord &) { return IDOK; });
    choose(0, dos + "\\", name);
    choose(3, "C:\\", "piece");
    set_chunk("1024");
    ASSERT_NE(file_info, nullptr);
    EXPECT_EQ(file_info->count, 0);
    accept();
    ASSERT_EQ(driver_modals().size(), 1u);
    EXPECT_EQ(driver_modals()[0].text, "Chunksize is too small\n");
    EXPECT_FALSE(exists("c/piece.001"));
    EXPECT_EQ(driver_running(task), 1);
}

} // namespace
