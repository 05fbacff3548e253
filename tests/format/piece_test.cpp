// The piece layout module: a header and CHKS chunk composed by the writer and
// read back through the chunk walk by the INFO and NAME readers, the last
// component of stored names, and the piece count at its 32-bit limit.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

using test_files::bytes;

struct read_back {
    int info_result = -1;
    struct piece_info info = {};
    int name_result = -1;
    std::string leaf;
    std::vector<std::string> ids;
};

int read_chunks(struct walk *w, void *context)
{
    read_back *back = static_cast<read_back *>(context);
    back->ids.emplace_back(reinterpret_cast<const char *>(w->id), 4);
    if (same_id(w->id, ID_INFO))
        back->info_result = read_info(w, &back->info);
    if (same_id(w->id, ID_NAME)) {
        char *leaf = nullptr;
        back->name_result = read_stored_name(w, &leaf);
        if (leaf)
            back->leaf = leaf;
        std::free(leaf);
    }
    return CHUNK_NEXT;
}

// A whole piece from the writer: header, data, tailer.
bytes compose_piece(const struct piece_info &info, const std::string &name, const std::string &data)
{
    int wide = info.version != 0;
    bytes out(header_length((uint32_t)name.size(), wide) + data.size() + 1 + TAILER_LENGTH);
    uint32_t at = compose_header(out.data(), &info, name.data(), (uint32_t)name.size(), (uint32_t)data.size(), 0);
    EXPECT_EQ(at, header_length((uint32_t)name.size(), wide));
    std::copy(data.begin(), data.end(), out.begin() + at);
    at += (uint32_t)data.size();
    at += compose_tailer(out.data() + at, sumof(reinterpret_cast<const uint8_t *>(data.data()), (uint32_t)data.size()),
                         data.size() & 1);
    out.resize(at);
    return out;
}

read_back walk_bytes(const bytes &piece)
{
    test_files::temp_dir dir;
    test_files::write_file(dir / "p", piece);
    read_back back;
    struct byte_source file;
    EXPECT_TRUE(source_open(&file, (dir / "p").c_str()));
    EXPECT_EQ(walk_chunks(&file, read_chunks, &back), WALK_DONE);
    source_close(&file);
    return back;
}

TEST(PieceLayout, WrittenFieldsReadBack)
{
    struct piece_info info = {41, 3, 32, 2, 0x2F5A3C1E, 4, 0, 0};
    for (const char *name : {"abcdefgh", "abcdefg"}) {
        for (const std::string data : {"", "x", " lazy dog"}) {
            bytes piece = compose_piece(info, name, data);
            uint32_t pads = (uint32_t)(std::string(name).size() & 1) + (uint32_t)(data.size() & 1);
            EXPECT_EQ(piece.size(), PIECE_OVERHEAD + std::string(name).size() + data.size() + pads);
            read_back back = walk_bytes(piece);
            EXPECT_EQ(back.ids, (std::vector<std::string>{"INFO", "NAME", "BODY", "CHKS"})) << name << data;
            EXPECT_EQ(back.info_result, 1);
            EXPECT_EQ(back.info.total_size, 41u);
            EXPECT_EQ(back.info.count, 3u);
            EXPECT_EQ(back.info.data_position, 32u);
            EXPECT_EQ(back.info.unit, 2u);
            EXPECT_EQ(back.info.time_stamp, 0x2F5A3C1Eu);
            EXPECT_EQ(back.info.bits, 4u);
            EXPECT_EQ(back.name_result, STORED_NAME_TAKEN);
            EXPECT_EQ(back.leaf, name);
        }
    }
}

// From 4 GiB on the sizes go in the longer INFO; the first 28 bytes, all a
// reader of the seven fields sees, hold 0 for both, "not given".
TEST(PieceLayout, WideSizesReadBack)
{
    struct piece_info info = {(6ull << 30) + 1, 7, 5ull << 30, 5, 77, 0, 0, INFO_VERSION_WIDE};
    bytes piece = compose_piece(info, "big.img", "odd");
    EXPECT_EQ(piece.size(), PIECE_OVERHEAD + INFO_WIDE_EXTRA + 7 + 1 + 3 + 1);
    read_back back = walk_bytes(piece);
    EXPECT_EQ(back.ids, (std::vector<std::string>{"INFO", "NAME", "BODY", "CHKS"}));
    EXPECT_EQ(back.info.version, INFO_VERSION_WIDE);
    EXPECT_EQ(back.info.total_size, (6ull << 30) + 1);
    EXPECT_EQ(back.info.data_position, 5ull << 30);
    EXPECT_EQ(back.info.count, 7u);
    EXPECT_EQ(back.info.unit, 5u);
    EXPECT_EQ(back.leaf, "big.img");
    const uint8_t *seven = piece.data() + 20;
    EXPECT_EQ(getlong(seven - 4), INFO_WIDE_LENGTH);
    EXPECT_EQ(getlong(seven + INFO_TOTAL_SIZE), 0u);
    EXPECT_EQ(getlong(seven + INFO_DATA_POSITION), 0u);
    EXPECT_EQ(getlong(seven + INFO_PIECE_COUNT), 7u);
    EXPECT_EQ(getlong(seven + INFO_UNIT_NUMBER), 5u);
}

// Bytes behind the seven fields that are not the whole version 1 are some
// other writer's: the 32-bit sizes stand.
TEST(PieceLayout, ForeignLongerInfo)
{
    bytes piece = compose_piece({1000, 1, 0, 0, 0, 0, 0, 0}, "x", "d");
    for (uint32_t extra : {2u, 4u, 12u, 20u}) {
        bytes longer = piece;
        bytes tail(extra, 0);
        if (extra >= 4 && extra < 20)
            tail[3] = 1; // a version word of 1, but not followed by both wide fields
        // 2: the version word is cut; 20: a full-length tail whose version word is 0
        longer.insert(longer.begin() + 48, tail.begin(), tail.end());
        putlong(longer.data() + 16, INFO_LENGTH + extra);
        putlong(longer.data() + 4, getlong(longer.data() + 4) + extra);
        read_back back = walk_bytes(longer);
        EXPECT_EQ(back.info.version, 0u) << extra;
        EXPECT_EQ(back.info.total_size, 1000u) << extra;
        EXPECT_EQ(back.leaf, "x") << extra;
    }
}

TEST(PieceLayout, StoredNames)
{
    struct row {
        const char *stored;
        int result;
        const char *leaf;
    } rows[] = {
        {"C:\\DATA\\REPORT.TXT", STORED_NAME_TAKEN, "REPORT.TXT"},
        {"dh0:work/archive.lha", STORED_NAME_TAKEN, "archive.lha"},
        {"/x", STORED_NAME_TAKEN, "x"},
        {"plain", STORED_NAME_TAKEN, "plain"},
        {"caf\xc3\xa9.txt", STORED_NAME_TAKEN, "caf\xc3\xa9.txt"},
        // Nothing behind the last separator names no file.
        {"dir/", STORED_NAME_NONE, ""},
        {"name\\", STORED_NAME_NONE, ""},
        {"DH0:", STORED_NAME_NONE, ""},
        {"", STORED_NAME_NONE, ""},
        // A control character anywhere, the directory part too.
        {"a\nb", STORED_NAME_NONE, ""},
        {"C:\\\x01\\OK.DAT", STORED_NAME_NONE, ""},
        {"a\x7f", STORED_NAME_NONE, ""},
    };
    for (const row &r : rows) {
        read_back back = walk_bytes(compose_piece({}, r.stored, "d"));
        EXPECT_EQ(back.name_result, r.result) << r.stored;
        EXPECT_EQ(back.leaf, r.leaf) << r.stored;
    }
    read_back longest = walk_bytes(compose_piece({}, std::string(NAME_LIMIT, 'n'), "d"));
    EXPECT_EQ(longest.name_result, STORED_NAME_TAKEN);
    read_back too_long = walk_bytes(compose_piece({}, std::string(NAME_LIMIT + 1, 'n'), "d"));
    EXPECT_EQ(too_long.name_result, STORED_NAME_NONE);
}

TEST(PieceLayout, PieceCount)
{
    struct row {
        uint64_t total;
        uint32_t data;
        uint32_t count;
    } rows[] = {
        {0, 916, 0},
        {1, 916, 1},
        {916, 916, 1},
        {917, 916, 2},
        {0xFFFFFFFFull, 1, 0xFFFFFFFFu},
        {0x100000000ull, 1, 0}, // beyond 32 bits
        {6ull << 30, 1073741746, 7},
    };
    for (const row &r : rows)
        EXPECT_EQ(piece_count(r.total, r.data), r.count) << r.total << " " << r.data;
}

} // namespace
