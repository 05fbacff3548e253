// The table of damaged sets. The set is three pieces of 1000 data bytes as
// the splitters write them, with a stored name of odd length, so each piece
// is: FORM header 0-11, INFO 12-47, NAME 48-61, BODY header 62-69, data
// 70-1069, CHKS 1070-1081.
#include "tests/join/damaged_sets.h"

#include <cerrno>
#include <cstring>

#include "tests/join/support.h"

namespace {

const uint32_t TOTAL = 3000;
const uint32_t STAMP = 1234;

std::string part(unsigned unit)
{
    return content(TOTAL).substr(unit * 1000, 1000);
}

std::string set_piece(unsigned unit, uint32_t total = TOTAL, uint32_t stamp = STAMP, int64_t form_length = -1)
{
    return piece({info_of(total, 3, unit, 0, stamp), name("S.DAT"), body(part(unit)), chks(part(unit))}, form_length);
}

std::vector<std::string> set_with(unsigned unit, const std::string &replacement)
{
    std::vector<std::string> pieces = {set_piece(0), set_piece(1), set_piece(2)};
    pieces[unit] = replacement;
    return pieces;
}

std::string with_long(std::string bytes, size_t at, uint32_t value)
{
    return bytes.replace(at, 4, be32(value));
}

const std::string ABORT = "Join aborted.\n";
const std::string TOO_SHORT = "Unexpected End Of File - file is too short.\n";

} // namespace

std::vector<damaged_set> damaged_sets()
{
    const std::string whole = content(TOTAL);
    std::vector<damaged_set> rows = {
        {"whole", set_with(0, set_piece(0)), {}, 0, whole, nullptr},
        // Writers that follow the IFF rule count the CHKS chunk and the pad
        // byte after the odd name: one byte is left when the file ends.
        {"form_length_counting_pads",
         {set_piece(0, TOTAL, STAMP, 1074), set_piece(1, TOTAL, STAMP, 1074), set_piece(2, TOTAL, STAMP, 1074)},
         {}, 0, whole, nullptr},
        {"name_length_flipped", set_with(0, with_long(set_piece(0), 52, 0x01000005)), {TOO_SHORT, ABORT}, 20, "",
         nullptr},
        {"info_length_flipped", set_with(1, with_long(set_piece(1), 16, 28 + 0x10000)), {TOO_SHORT, ABORT}, 20,
         part(0), nullptr},
        {"form_length_flipped", set_with(1, with_long(set_piece(1), 4, 0x01000472)), {TOO_SHORT, ABORT}, 20,
         part(0) + part(1), nullptr},
        {"read_error_at_a_chunk_header", set_with(0, set_piece(0)),
         {"Input error: " + std::string(std::strerror(EIO)) + "\n", ABORT}, 20, "", "48"},
        {"read_error_in_the_data", set_with(0, set_piece(0)),
         {"Input error: " + std::string(std::strerror(EIO)) + "\n", ABORT}, 20, "", "500"},
        {"foreign_by_size", set_with(1, set_piece(1, 4000)), {"Unit 2 belongs to another set\n", ABORT}, 20, part(0),
         nullptr},
        {"foreign_by_time_stamp", set_with(2, set_piece(2, TOTAL, 999)), {"Unit 3 belongs to another set\n", ABORT},
         20, part(0) + part(1), nullptr},
        {"checksum_warning", set_with(1, set_piece(1).replace(100, 1, "?")), {"Unit 2 has incorrect check sum\n"}, 5,
         whole.substr(0, 1030) + "?" + whole.substr(1031), nullptr},
    };
    // The second piece cut at every chunk boundary, and inside a header.
    for (size_t cut : {12u, 48u, 52u, 62u, 70u, 1069u, 1070u, 1078u}) {
        std::string data = part(0) + (cut >= 1070 ? part(1) : "");
        rows.push_back({"second_piece_cut_at_" + std::to_string(cut), set_with(1, set_piece(1).substr(0, cut)),
                        {TOO_SHORT, ABORT}, 20, data, nullptr});
    }
    for (damaged_set &row : rows)
        row.pieces = placed(row.pieces);
    return rows;
}
