// The chunk walk over crafted byte strings: pieces as the writers lay them
// out, FORM lengths too small or too large, odd lengths and their pad bytes,
// files cut short, read errors, chunk lengths of 2^31 and more, and files that
// are not pieces.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "testing/read_seam.h"
#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

using test_files::bytes;
using test_files::operator+;
using test_files::text_bytes;

bytes be32(uint32_t value)
{
    return {(uint8_t)(value >> 24), (uint8_t)(value >> 16), (uint8_t)(value >> 8), (uint8_t)value};
}

// A chunk header with any length, data or not.
bytes chunk_header(const char *id, uint32_t length)
{
    return text_bytes(std::string(id, 4)) + be32(length);
}

// A whole chunk: header, data and a pad byte after odd data.
bytes chunk(const char *id, const bytes &data)
{
    bytes out = chunk_header(id, (uint32_t)data.size()) + data;
    if (data.size() & 1)
        out.push_back(0);
    return out;
}

bytes form(uint32_t length, const bytes &chunks)
{
    return text_bytes("FORM") + be32(length) + text_bytes("KRFA") + chunks;
}

// A piece laid out as the writers lay it out: the FORM length is 4 + pB less
// than the bytes that follow it.
bytes piece(const std::string &name, const bytes &data)
{
    uint32_t pad_name = name.size() & 1;
    bytes info = be32(100) + be32(1) + be32(0) + be32(0) + be32(0) + be32(0) + be32(0);
    bytes chunks = chunk("INFO", info) + chunk("NAME", text_bytes(name)) + chunk("BODY", data) +
                   chunk("CHKS", be32(0));
    return form(64 + (uint32_t)name.size() + pad_name + (uint32_t)data.size(), chunks);
}

struct seen_chunk {
    std::string id;
    uint32_t length;
    bytes data; // what the handler read of it
};

struct recorder {
    std::vector<seen_chunk> seen;
    uint32_t read_count = 0;      // bytes each handler call asks chunk_read for
    std::vector<long> positions;  // the walk's position in the piece when each chunk is handed over
};

int record_chunk(struct walk *w, void *context)
{
    auto *r = static_cast<recorder *>(context);
    r->positions.push_back((long)w->position);
    seen_chunk c{std::string(reinterpret_cast<const char *>(w->id), 4), w->length, {}};
    c.data.resize(r->read_count);
    c.data.resize(chunk_read(w, c.data.data(), r->read_count));
    EXPECT_EQ(c.data.size(), w->consumed);
    r->seen.push_back(c);
    if (c.id == "STOP")
        return CHUNK_STOP;
    if (c.id == "FAIL")
        return CHUNK_FAIL;
    return CHUNK_NEXT;
}

// The walk's result over the given bytes.
struct walked {
    int result;
};

walked walk_bytes(const bytes &file, recorder &r)
{
    FILE *input = std::tmpfile();
    EXPECT_NE(nullptr, input);
    if (!file.empty()) {
        EXPECT_EQ(1u, std::fwrite(file.data(), file.size(), 1, input));
    }
    std::rewind(input);
    walked w;
    struct byte_source source;
    source_attach(&source, fileno(input));
    w.result = walk_chunks(&source, record_chunk, &r);
    std::fclose(input);
    return w;
}

// The same through a pipe, which cannot be read by position or stepped over
// by seeking. The bytes fit in the pipe's buffer.
walked walk_pipe(const bytes &file, recorder &r)
{
    int ends[2];
    EXPECT_EQ(0, pipe(ends));
    if (!file.empty()) {
        EXPECT_EQ((ssize_t)file.size(), ::write(ends[1], file.data(), file.size()));
    }
    close(ends[1]);
    FILE *input = fdopen(ends[0], "rb");
    EXPECT_NE(nullptr, input);
    walked w;
    struct byte_source source;
    source_attach(&source, fileno(input));
    w.result = walk_chunks(&source, record_chunk, &r);
    std::fclose(input);
    return w;
}

std::vector<std::string> ids(const recorder &r)
{
    std::vector<std::string> out;
    for (const seen_chunk &c : r.seen)
        out.push_back(c.id);
    return out;
}

// Every parity of name and data length: exactly four chunks, and the walk
// stops right after CHKS, whatever follows in the file: a read error just
// behind the piece goes unnoticed.
TEST(ChunkWalk, WritersPiecesWalkToTheirEnd)
{
    for (size_t name_length : {0u, 1u, 2u, 7u, 8u}) {
        for (size_t data_length : {1u, 2u, 3u, 999u, 1000u}) {
            SCOPED_TRACE("name " + std::to_string(name_length) + ", data " + std::to_string(data_length));
            bytes data(data_length);
            for (size_t i = 0; i < data_length; i++)
                data[i] = (uint8_t)(i * 7 + 1);
            bytes whole = piece(std::string(name_length, 'n'), data);
            recorder r;
            r.read_count = 2000;
            setenv(READ_ERROR_SEAM, std::to_string(whole.size()).c_str(), 1);
            walked w = walk_bytes(whole + chunk("JUNK", text_bytes("after the piece")), r);
            unsetenv(READ_ERROR_SEAM);
            EXPECT_EQ(WALK_DONE, w.result) << "read past the CHKS chunk";
            ASSERT_EQ((std::vector<std::string>{"INFO", "NAME", "BODY", "CHKS"}), ids(r));
            EXPECT_EQ(28u, r.seen[0].length);
            EXPECT_EQ(std::string(name_length, 'n'), std::string(r.seen[1].data.begin(), r.seen[1].data.end()));
            EXPECT_EQ(data, r.seen[2].data);
            EXPECT_EQ(be32(0), r.seen[3].data);
        }
    }
}

// The recovery code checks pieces in worker threads: walks running at once
// each read their own piece, never through one another's block.
TEST(ChunkWalk, WalksInThreadsReadTheirOwnPieces)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        threads.emplace_back([t] {
            // Small data, so it comes through the walk's block, not straight
            // into the handler's memory.
            bytes data(600, (uint8_t)(t + 1));
            bytes whole = piece("n", data);
            for (int round = 0; round < 2000; round++) {
                recorder r;
                r.read_count = (uint32_t)data.size();
                walked w = walk_bytes(whole, r);
                ASSERT_EQ(WALK_DONE, w.result);
                ASSERT_EQ(4u, r.seen.size());
                ASSERT_EQ(data, r.seen[2].data) << "thread " << t << ", round " << round;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
}

// Whatever part of its data a handler reads, the walk steps over the rest
// and over the pad byte, and finds the next header where it is.
TEST(ChunkWalk, StepsOverWhatTheHandlerLeft)
{
    bytes file = form(4 + 11 + 12 + 13 + 8, chunk("ODD3", text_bytes("abc")) + chunk("EVN4", text_bytes("defg")) +
                                                chunk("ODD5", text_bytes("hijkl")) + chunk("EOF ", {}));
    for (uint32_t count : {0u, 1u, 3u, 4u, 5u, 100u}) {
        SCOPED_TRACE("reading " + std::to_string(count));
        recorder r;
        r.read_count = count;
        EXPECT_EQ(WALK_DONE, walk_bytes(file, r).result);
        ASSERT_EQ((std::vector<std::string>{"ODD3", "EVN4", "ODD5", "EOF "}), ids(r));
        EXPECT_EQ(text_bytes(std::string("abc").substr(0, count)), r.seen[0].data);
        EXPECT_EQ(text_bytes(std::string("hijkl").substr(0, count)), r.seen[2].data);
        EXPECT_EQ((std::vector<long>{20, 32, 44, 58}), r.positions);
    }
}

struct walk_case {
    const char *name;
    bytes file;
    int result;
    std::vector<std::string> ids;
};

const bytes INFO_CHUNK = chunk("INFO", bytes(28));

const walk_case WALK_CASES[] = {
    {"FORM length 4: nothing to walk", form(4, INFO_CHUNK), WALK_DONE, {}},
    {"FORM length 3", form(3, INFO_CHUNK), WALK_DONE, {}},
    {"FORM length 0", form(0, INFO_CHUNK), WALK_DONE, {}},
    {"FORM length 5: one chunk", form(5, INFO_CHUNK + INFO_CHUNK), WALK_DONE, {"INFO"}},
    {"FORM length of 2^31 + 4 is negative", form(0x80000004u, INFO_CHUNK), WALK_DONE, {}},
    {"FORM length 0xFFFFFFFF is negative", form(0xFFFFFFFFu, INFO_CHUNK), WALK_DONE, {}},
    {"FORM length 2^31 + 3 is just positive", form(0x80000003u, INFO_CHUNK), WALK_TOO_SHORT, {"INFO"}},
    {"pad byte not counted: one byte left walks on",
     form(4 + 11 + 1, chunk("ODD1", text_bytes("abc")) + chunk("NEXT", {})), WALK_DONE, {"ODD1", "NEXT"}},
    {"nothing left after the odd chunk stops",
     form(4 + 11, chunk("ODD1", text_bytes("abc")) + chunk("NEXT", {})), WALK_DONE, {"ODD1"}},
    {"chunk header cut short", form(100, INFO_CHUNK + text_bytes("BODY") + bytes{0, 0}), WALK_TOO_SHORT, {"INFO"}},
    {"end of file where a header is due", form(100, INFO_CHUNK), WALK_TOO_SHORT, {"INFO"}},
    {"end of file with 7 bytes of the FORM left", form(4 + 36 + 7, INFO_CHUNK), WALK_DONE, {"INFO"}},
    {"header cut with 7 bytes of the FORM left", form(4 + 36 + 7, INFO_CHUNK + text_bytes("BOD")), WALK_DONE,
     {"INFO"}},
    {"data cut short", form(100, chunk_header("BODY", 50) + bytes(10)), WALK_TOO_SHORT, {"BODY"}},
    {"pad byte missing before more chunks", form(100, chunk_header("ODD1", 3) + text_bytes("abc")), WALK_TOO_SHORT,
     {"ODD1"}},
    {"pad byte missing after the last chunk", form(4 + 11, chunk_header("ODD1", 3) + text_bytes("abc")), WALK_DONE,
     {"ODD1"}},
    {"length 2^31 in a small file", form(0x20, chunk_header("HUGE", 0x80000000u) + bytes(30)), WALK_TOO_SHORT,
     {"HUGE"}},
    {"length 0xFFFFFFFF (odd)", form(0x20, chunk_header("HUGE", 0xFFFFFFFFu) + bytes(30)), WALK_TOO_SHORT, {"HUGE"}},
    {"length + 8 wrapping to 0", form(0x20, chunk_header("WRAP", 0xFFFFFFF8u) + INFO_CHUNK), WALK_TOO_SHORT,
     {"WRAP"}},
    {"any id goes to the handler", form(4 + 12 + 8, chunk("EOF ", be32(1)) + chunk("XYZ?", {})), WALK_DONE,
     {"EOF ", "XYZ?"}},
    {"handler stops the walk", form(100, chunk("STOP", {}) + INFO_CHUNK), WALK_DONE, {"STOP"}},
    {"handler fails the piece", form(100, chunk("FAIL", {}) + INFO_CHUNK), WALK_FAILED, {"FAIL"}},
    {"not FORM", text_bytes("FORX") + be32(40) + text_bytes("KRFA") + INFO_CHUNK, WALK_NOT_PIECE, {}},
    {"not KRFA", text_bytes("FORM") + be32(40) + text_bytes("KRFB") + INFO_CHUNK, WALK_NOT_PIECE, {}},
    {"lower-case ids differ", text_bytes("form") + be32(40) + text_bytes("krfa") + INFO_CHUNK, WALK_NOT_PIECE, {}},
    {"11 bytes", text_bytes("FORM") + be32(40) + text_bytes("KRF"), WALK_NOT_PIECE, {}},
    {"empty file", {}, WALK_NOT_PIECE, {}},
};

TEST(ChunkWalk, Table)
{
    for (auto walker : {walk_bytes, walk_pipe}) {
        for (const walk_case &c : WALK_CASES) {
            SCOPED_TRACE(std::string(c.name) + (walker == walk_pipe ? " (pipe)" : ""));
            recorder r;
            r.read_count = 8;
            EXPECT_EQ(c.result, walker(c.file, r).result);
            EXPECT_EQ(c.ids, ids(r));
        }
    }
}

// A read error is no end of file: the seam fails the read that reaches its
// offset, at the FORM header, a chunk header or chunk data.
TEST(ChunkWalk, ReadErrorIsReportedAsSuch)
{
    bytes file = form(4 + 36 + 12, INFO_CHUNK + chunk("CHKS", be32(0)));
    for (const char *offset : {"4", "16", "30", "50"}) {
        SCOPED_TRACE(offset);
        setenv(READ_ERROR_SEAM, offset, 1);
        recorder r;
        r.read_count = 28;
        EXPECT_EQ(WALK_INPUT_ERROR, walk_bytes(file, r).result);
        unsetenv(READ_ERROR_SEAM);
    }
}

// A length beyond 2^31 moves the walk forward, not back: in a sparse file of
// 3 GiB the next chunk is found past the skipped data and its pad byte (and
// the file then ends before the FORM length does).
TEST(ChunkWalk, HugeLengthMovesForward)
{
    test_files::temp_dir dir;
    std::string path = dir / "sparse";
    const uint32_t huge = 0xC0000001u; // odd, so a pad byte follows
    const off_t tail = 12 + 8 + (off_t)huge + 1;
    // remaining starts at 16; 16 - (huge + 8) wraps to a positive 0x40000007.
    bytes head = form(20, chunk_header("HUGE", huge));
    bytes end = chunk("TAIL", text_bytes("ok"));
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(0, ftruncate(fileno(file), tail + (off_t)end.size()));
    ASSERT_EQ((ssize_t)head.size(), pwrite(fileno(file), head.data(), head.size(), 0));
    ASSERT_EQ((ssize_t)end.size(), pwrite(fileno(file), end.data(), end.size(), tail));
    std::fclose(file);

    recorder r;
    r.read_count = 2;
    struct byte_source source;
    ASSERT_TRUE(source_open(&source, path.c_str()));
    EXPECT_EQ(WALK_TOO_SHORT, walk_chunks(&source, record_chunk, &r));
    source_close(&source);
    ASSERT_EQ((std::vector<std::string>{"HUGE", "TAIL"}), ids(r));
    EXPECT_EQ(tail + 8, r.positions[1]);
    EXPECT_EQ(text_bytes("ok"), r.seen[1].data);
}

// A reader that names where it expects the piece's data and reads the first
// share of it into that memory: whether the guess is right, too early, too
// late, too long or too short, and whether the reader then reads into that
// memory or elsewhere, the bytes it gets are the piece's, and the CHKS chunk
// behind them is still found.
struct aiming {
    uint8_t *target;      // the memory named as the target
    uint32_t first_read;  // the BODY's first chunk_read: into target when into_target
    int into_target;
    bytes body;
    bytes chks;
};

int aimed_chunk(struct walk *w, void *context)
{
    auto *a = static_cast<aiming *>(context);
    if (same_id(w->id, "BODY")) {
        bytes elsewhere(w->length);
        uint8_t *first = a->into_target ? a->target : elsewhere.data();
        uint32_t got = chunk_read(w, first, a->first_read);
        a->body.assign(first, first + got);
        got = chunk_read(w, elsewhere.data(), w->length - w->consumed);
        a->body.insert(a->body.end(), elsewhere.begin(), elsewhere.begin() + got);
    } else if (same_id(w->id, "CHKS")) {
        a->chks.resize(4);
        a->chks.resize(chunk_read(w, a->chks.data(), 4));
    }
    return CHUNK_NEXT;
}

TEST(ChunkWalk, AStretchAimedAtTheReadersMemoryGivesThePiecesBytes)
{
    const uint32_t data_at = 12 + 36 + 10 + 8; // FORM, INFO, NAME "n" and its pad, the BODY header
    struct aim_case {
        const char *name;
        int64_t at_shift;      // the guess's place against the data's
        int64_t length_shift;  // the guess's length against the data's
        int64_t first_shift;   // the first read against the guess's length
        int into_target;
    } cases[] = {
        {"right", 0, 0, 0, 1},
        {"right, read elsewhere", 0, 0, 0, 0},
        {"right, first read shorter", 0, 0, -100, 1},
        {"shorter, first read as long", 0, -1000, 0, 1},
        {"shorter, first read longer", 0, -1000, 500, 1},
        {"longer than the data", 0, 100, -100, 1},
        {"too early", -30, 0, 0, 1},
        {"too late", 10, 0, 0, 1},
        {"beyond the piece", 1000000, 0, 0, 1},
    };
    for (uint32_t length : {3000u, 300000u}) {
        bytes data = test_files::noise(length, length);
        bytes file = piece("n", data);
        FILE *input = std::tmpfile();
        ASSERT_NE(nullptr, input);
        ASSERT_EQ(1u, std::fwrite(file.data(), file.size(), 1, input));
        std::fflush(input);
        for (const aim_case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", data " + std::to_string(length));
            uint32_t target_length = (uint32_t)((int64_t)length + c.length_shift);
            if (target_length > 128 * 1024)
                target_length = 128 * 1024;
            bytes memory(target_length + 1000);
            aiming a = {memory.data(), (uint32_t)((int64_t)target_length + c.first_shift), c.into_target, {}, {}};
            struct walk_target target = {memory.data(), (uint64_t)((int64_t)data_at + c.at_shift), target_length};
            struct byte_source source;
            source_attach(&source, fileno(input));
            EXPECT_EQ(WALK_DONE, walk_chunks_into(&source, &target, aimed_chunk, &a));
            EXPECT_TRUE(a.body == data);
            EXPECT_EQ(be32(0), a.chks);
        }
        std::fclose(input);
    }
}

} // namespace
