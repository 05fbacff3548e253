// What the end-to-end tests of kerfa share: running the built program in a
// scratch directory, its fixed texts, and the bytes a piece must hold, laid
// out field by field from the piece-file table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/format/test_files.h"
#include "tests/format/test_process.h"

namespace kerfa_test {

using test_files::bytes;
using test_files::operator+;
using test_files::temp_dir;
using test_files::text_bytes;

// Every input's time stamp in these tests: 1995-03-20 16:03:42 GMT.
inline constexpr uint32_t TIME_STAMP = 0x2F5A3C1Eu;

inline test_process::result run_kerfa(const temp_dir &dir, const std::vector<std::string> &args,
                                      const std::vector<test_process::answer> &answers = {})
{
    return test_process::run_program(KERFA_PROGRAM, args, dir.path(), answers);
}

// Writes an input file with the tests' time stamp.
inline void make_input(const std::string &path, const bytes &data)
{
    test_files::write_file(path, data);
    struct utimbuf times = {TIME_STAMP, TIME_STAMP};
    ASSERT_EQ(0, utime(path.c_str(), &times)) << path;
}

inline bytes be32(uint32_t value)
{
    return {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
}

// The fields of one piece, as the table of the piece file lists them.
struct piece_fields {
    std::string name;  // the NAME chunk: the input name as typed
    uint32_t total_size;
    uint32_t count;
    uint32_t position;
    uint32_t unit;
    uint32_t bits = 0;
};

// A piece's header up to its NAME data, then the name's pad, the BODY chunk,
// the data's pad and the CHKS chunk with the sum of data.
inline bytes finish_piece(bytes out, const std::string &name, const bytes &data)
{
    uint32_t sum = 0;
    for (uint8_t b : data)
        sum += b;
    if (name.size() & 1)
        out.push_back(0);
    out = out + text_bytes("BODY") + be32((uint32_t)data.size()) + data;
    if (data.size() & 1)
        out.push_back(0);
    return out + text_bytes("CHKS") + be32(4) + be32(sum);
}

inline bytes expected_piece(const piece_fields &f, const bytes &data)
{
    uint32_t name_length = (uint32_t)f.name.size();
    uint32_t name_pad = name_length & 1;
    bytes out = text_bytes("FORM") + be32(64 + name_length + name_pad + (uint32_t)data.size()) +
                text_bytes("KRFA") + text_bytes("INFO") + be32(28) + be32(f.total_size) + be32(f.count) +
                be32(f.position) + be32(f.unit) + be32(TIME_STAMP) + be32(f.bits) + be32(0) +
                text_bytes("NAME") + be32(name_length) + text_bytes(f.name);
    return finish_piece(out, f.name, data);
}

// The exact pieces a split of input (named name) into base with D data bytes
// per piece must leave.
inline std::vector<std::pair<std::string, bytes>> expected_set(const std::string &name, const bytes &input,
                                                               const std::string &base, uint32_t data_per_piece)
{
    std::vector<std::pair<std::string, bytes>> set;
    uint32_t count = (uint32_t)((input.size() + data_per_piece - 1) / data_per_piece);
    for (uint32_t unit = 0; unit < count; unit++) {
        size_t from = (size_t)unit * data_per_piece;
        size_t to = std::min(input.size(), from + data_per_piece);
        char number[16];
        std::snprintf(number, sizeof number, ".%03u", unit + 1);
        set.emplace_back(base + number,
                         expected_piece({name, (uint32_t)input.size(), count, (uint32_t)from, unit},
                                        bytes(input.begin() + (long)from, input.begin() + (long)to)));
    }
    return set;
}

// The texts of the usage message, then the information text up to the maker's
// notice, which follows it.
inline const std::string USAGE =
    "Usage: Kerfa filename destname chunksize /P\n"
    "'filename' is the file you wish to split.\n"
    "'destname' is the name you wish to call the pieces.\n"
    "           Output files will be named \"destname.nnn\"\n"
    "           where nnn is a 3 digit number.\n"
    "           For greatest compatibility, make destname\n"
    "           8 or fewer alphanumeric characters.\n"
    "'chunksize' is the maximum size, in bytes, of each chunk.\n"
    "A size is a number of bytes (1457664), a number with k, M or G for units of\n"
    "1024 bytes, 1024 k and 1024 M (1440k), with kB, MB or GB for units of 1000\n"
    "(1440kB), or a medium: dos720 (730100 bytes, a 720K MS-DOS disk), amiga880\n"
    "(843752, an 880K Amiga disk), dos1440 (1457664, a 1.44M MS-DOS disk) or\n"
    "cd700 (700M, a CD).\n"
    "the /P switch makes kerfa pause between writing each\n"
    "piece - this lets you output directly to floppy disk.\n\n"
    "Kerfa lets you split files into smaller pieces,\n"
    "that will allow you to move large files from computer\n"
    "to computer on floppy disk.\n\n"
    "The maximum size of a file on an MSDOS 720K 3.5\" disk\n"
    "is 730,100 bytes. The maximum size of a file on an Amiga\n"
    "880K 3.5\" disk is 843,752 bytes.\n"
    "REMEMBER: MSDOS files names are limited to 8 characters\n"
    "a dot, then 3 more characters. If you intend to move kerfa\n"
    "files to an MSDOS machine you should make sure that the\n"
    "base name is only 8 characters.\n\n";

inline std::string prompt(const std::string &piece)
{
    return "Please insert disk to write '" + piece + "' on.\n"
           "Press <return> to continue, or <A><return> to abort.\n";
}

inline std::string sizes(uint64_t total, uint64_t count)
{
    return "File size = " + std::to_string(total) + "\nNumber of chunks = " + std::to_string(count) + "\n";
}

} // namespace kerfa_test
