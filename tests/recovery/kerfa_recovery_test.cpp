// kerfa --recovery N as a process: the data pieces byte for byte as without
// the option, N recovery files whose description, digests and check hold,
// and whose parity rebuilds every pattern of up to N lost data pieces
// through the erasure code (random patterns for a 1,000-piece set); a set
// of more than 32,768 pieces and a bad count refused before anything is
// written.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/recovery.h"
#include "format/sha256.h"
#include "format/stuff.h"
#include "recovery/erasure_code.h"
#include "tests/format/test_files.h"
#include "tests/format/test_process.h"

namespace {

namespace fs = std::filesystem;
using test_files::bytes;
using test_files::noise;
using test_files::temp_dir;

// Arguments such as "in" and "set" are relative names, which the program finds in the test's own
// directory because it runs there.
test_process::result run_kerfa(const temp_dir &dir, const std::vector<std::string> &args)
{
    return test_process::run_program(KERFA_PROGRAM, args, dir.path(), {});
}

// Pieces are numbered from 1 on disk while units count from 0, so unit 0 is read with number 1.
// The result is a string of its own and does not refer to the local buffer.
std::string piece_path(const temp_dir &dir, uint32_t number)
{
    char name[64];
    piece_name(name, sizeof name, (dir / "set").c_str(), number);
    return name;
}

// Numbered from 1 as the pieces are: the file with index r in the code's rows is number r + 1.
std::string recovery_path(const temp_dir &dir, uint32_t number)
{
    char name[64];
    recovery_name(name, sizeof name, (dir / "set").c_str(), number);
    return name;
}

// The checks are EXPECT ones because an ASSERT can't return from a function that has a result. A
// failed step is reported and the test goes on.
bytes sha256_of(const uint8_t *data, size_t length)
{
    sha256 sum;
    bytes out(SHA256_LENGTH);
    EXPECT_EQ(1, sha256_begin(&sum));
    EXPECT_EQ(1, sha256_add(&sum, data, (uint32_t)length));
    EXPECT_EQ(1, sha256_end_bytes(&sum, out.data()));
    return out;
}

// The set a split made: the data of each piece, padded to the parity
// length, and the recovery files read with their check.
struct split_set {
    // All three vectors count from 0: streams[unit] is piece unit + 1, and parity[r] belongs to
    // files[r], which is recovery file r + 1.
    std::vector<bytes> streams;
    std::vector<bytes> parity;
    std::vector<recovery_file> files;
    // The set owns what read_recovery put into its files, so it is handed on by reference; a copy
    // would free the same files a second time.
    ~split_set()
    {
        for (recovery_file &f : files)
            recovery_file_free(&f);
    }
};

// Fills the set from disk, first the n recovery files and then the pieces they describe. It
// returns void because ASSERT needs that, and a failed ASSERT leaves only this function, so the
// caller has to check that the set was filled. n must be at least 1, since the piece count comes
// from the first file.
void read_set(const temp_dir &dir, const bytes &source, uint32_t n, split_set &set)
{
    // Goes into both the header length and the expected file length, so the source must be named
    // "in" for this helper to work.
    const uint32_t name_length = 2; // "in"
    for (uint32_t r = 1; r <= n; r++) {
        byte_source input;
        ASSERT_EQ(1, source_open(&input, recovery_path(dir, r).c_str())) << r;
        recovery_file file;
        ASSERT_EQ(RECOVERY_READ, read_recovery(&input, 1, &file)) << r;
        source_close(&input);
        // From here the set's destructor frees the file, also when a later check fails; the local
        // one is used below but not freed.
        set.files.push_back(file);
        EXPECT_EQ(r - 1, file.index);
        EXPECT_EQ(n, file.set.recovery_count);
        EXPECT_EQ(source.size(), file.set.total_size);
        EXPECT_STREQ("in", file.name);
        EXPECT_EQ(sha256_of(source.data(), source.size()), bytes(file.set.source_digest, file.set.source_digest + 32));
        EXPECT_EQ(recovery_file_length(name_length, &file.set), fs::file_size(recovery_path(dir, r)));
        if (r > 1) {
            EXPECT_TRUE(same_recovery_set(&set.files[0], &file));
        }
        bytes whole = test_files::read_file(recovery_path(dir, r));
        set.parity.emplace_back(whole.begin() + (long)file.parity_offset,
                                whole.begin() + (long)(file.parity_offset + file.set.parity_length));
    }
    EXPECT_FALSE(fs::exists(recovery_path(dir, n + 1)));
    // The files were found to agree with the first, so its description and digests stand for the
    // whole set.
    const recovery_set &s = set.files[0].set;
    for (uint32_t unit = 0; unit < s.count; unit++) {
        bytes piece = test_files::read_file(piece_path(dir, unit + 1));
        uint32_t at = header_length(name_length, 0);
        // The data length is the last four bytes of the header, right before the data.
        uint32_t length = getlong(&piece[at - 4]);
        bytes data(piece.begin() + at, piece.begin() + at + length);
        bytes digest = sha256_of(data.data(), data.size());
        // The digests lie one after the other in unit order, and each covers the piece's data
        // before padding, so the comparison comes before the resize.
        EXPECT_EQ(0, std::memcmp(digest.data(), set.files[0].digests + unit * PIECE_DIGEST_LENGTH,
                                 PIECE_DIGEST_LENGTH))
            << "unit " << unit;
        // The last piece can be shorter than the others. The code works on streams of one length,
        // so zeros fill it up to the parity length.
        data.resize(s.parity_length, 0);
        set.streams.push_back(data);
    }
    EXPECT_FALSE(fs::exists(piece_path(dir, s.count + 1)));
}

// Rebuilds the lost data pieces from the others and the recovery files that
// are not lost, and says whether they came back.
::testing::AssertionResult rebuilds(const split_set &set, const std::vector<uint32_t> &lost,
                                    const std::vector<uint32_t> &lost_files)
{
    // Takes the lowest surviving recovery files, one for each lost piece: with three files, two
    // pieces and file 0 lost, the rows are 1 and 2. The caller must leave at least as many files
    // as pieces are lost and give the lost units in increasing order, which ec_rebuilder insists
    // on.
    const recovery_set &s = set.files[0].set;
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < s.recovery_count && rows.size() < lost.size(); r++)
        if (std::find(lost_files.begin(), lost_files.end(), r) == lost_files.end())
            rows.push_back(r);
    ec_product *rebuilder = ec_rebuilder(s.count, lost.data(), (uint32_t)lost.size(), rows.data());
    if (!rebuilder)
        return ::testing::AssertionFailure() << "no rebuilder";
    std::vector<const uint8_t *> kept;
    for (uint32_t unit = 0; unit < s.count; unit++)
        if (std::find(lost.begin(), lost.end(), unit) == lost.end())
            kept.push_back(set.streams[unit].data());
    std::vector<bytes> recovery; // the rebuild works in them
    // Copies, so that the set's own parity is still intact for the next pattern.
    for (uint32_t r : rows)
        recovery.push_back(set.parity[r]);
    std::vector<bytes> out(lost.size(), bytes(s.parity_length));
    std::vector<uint8_t *> sources, targets;
    for (bytes &b : recovery)
        sources.push_back(b.data());
    for (bytes &b : out)
        targets.push_back(b.data());
    int ran = ec_rebuild(rebuilder, s.parity_length, kept.data(), sources.data(), targets.data());
    ec_free(rebuilder);
    if (!ran)
        return ::testing::AssertionFailure() << "rebuild did not run";
    // The comparison covers the padding too, so the zeros after a short last piece must also come
    // back.
    for (size_t i = 0; i < lost.size(); i++)
        if (out[i] != set.streams[lost[i]])
            return ::testing::AssertionFailure() << "unit " << lost[i] << " differs";
    return ::testing::AssertionSuccess();
}

struct split_case {
    const char *name;
    size_t size;
    const char *chunk;
    uint32_t n;
};

// The chunk counts the header too, which takes 78 bytes here: 1078 leaves 1000 for data, so 2500
// bytes make pieces of 1000, 1000 and 500. With 5078 the fifth piece holds just 17 bytes, and
// 70079 gives three full pieces of 70001.
const split_case CASES[] = {
    {"one_piece_odd", 999, "2000", 1},
    {"three_pieces", 2500, "1078", 2},
    {"five_pieces_three_files", 4 * 5000 + 17, "5078", 3},
    {"blocks_beyond_a_stripe", 3 * 70001, "70079", 2},
};

TEST(KerfaRecovery, PiecesAsWithoutTheOptionAndEveryPatternOfLossesRebuilds)
{
    for (const split_case &c : CASES) {
        SCOPED_TRACE(c.name);
        temp_dir with, without;
        bytes source = noise(c.size, (uint32_t)c.size);
        test_files::write_file(with / "in", source);
        test_files::write_file(without / "in", source);
        auto r = run_kerfa(with, {"--recovery", std::to_string(c.n), "in", "set", c.chunk});
        ASSERT_EQ(0, r.status) << r.out << r.err;
        ASSERT_EQ(0, run_kerfa(without, {"in", "set", c.chunk}).status);
        split_set set;
        read_set(with, source, c.n, set);
        // Stops here if read_set gave up early, before files[0] is used.
        ASSERT_EQ(c.n, set.files.size());
        uint32_t k = set.files[0].set.count;
        for (uint32_t unit = 1; unit <= k; unit++)
            EXPECT_EQ(test_files::read_file(piece_path(without, unit)), test_files::read_file(piece_path(with, unit)));
        // Every pattern of up to n lost streams, data pieces and recovery files.
        for (uint32_t mask = 1; mask < (1u << (k + c.n)); mask++) {
            if ((uint32_t)__builtin_popcount(mask) > c.n)
                continue;
            std::vector<uint32_t> lost, lost_files;
            // The low k bits are data pieces and the bits above them recovery files. With k = 3
            // and n = 2, mask 10 has bits 1 and 3 set: unit 1 and recovery file 0 are lost, and
            // file 1 does the rebuilding.
            for (uint32_t s = 0; s < k + c.n; s++)
                if (mask & (1u << s))
                    (s < k ? lost : lost_files).push_back(s < k ? s : s - k);
            // A pattern that loses only recovery files leaves nothing to rebuild.
            if (!lost.empty()) {
                EXPECT_TRUE(rebuilds(set, lost, lost_files)) << "mask " << mask;
            }
        }
    }
}

TEST(KerfaRecovery, RandomLossesInAThousandPieces)
{
    temp_dir dir;
    // 278 leaves 200 data bytes a piece, so this makes 1,000 pieces with 150 bytes in the last.
    bytes source = noise(1000 * 200 - 50, 9);
    test_files::write_file(dir / "in", source);
    auto r = run_kerfa(dir, {"--recovery=5", "in", "set", "278"});
    ASSERT_EQ(0, r.status) << r.out << r.err;
    split_set set;
    read_set(dir, source, 5, set);
    ASSERT_EQ(1000u, set.files[0].set.count);
    std::mt19937 random(3);
    for (int round = 0; round < 10; round++) {
        std::vector<uint32_t> units(1000);
        for (uint32_t i = 0; i < 1000; i++)
            units[i] = i;
        std::shuffle(units.begin(), units.end(), random);
        // Goes through 1 to 5 lost pieces twice in the ten rounds.
        uint32_t lost_count = 1 + round % 5;
        std::vector<uint32_t> lost(units.begin(), units.begin() + lost_count), lost_files;
        // The shuffle left them in random order, and ec_rebuilder refuses columns that don't
        // increase.
        std::sort(lost.begin(), lost.end());
        // Loses all the files that can be spared, starting at a different one each round. In round
        // 6 two pieces are lost and files 1, 2 and 3 go too, so the rebuild must use rows 0 and 4.
        for (uint32_t f = 0; f < 5 - lost_count; f++)
            lost_files.push_back((f + (uint32_t)round) % 5);
        EXPECT_TRUE(rebuilds(set, lost, lost_files)) << "round " << round;
    }
}

TEST(KerfaRecovery, RefusedBeforeAnythingIsWritten)
{
    struct refusal {
        const char *name;
        std::vector<std::string> args;
        const char *says;
    } cases[] = {
        // 22 data bytes a piece: 32,769 pieces.
        {"more_than_32768_pieces", {"--recovery", "1", "in", "set", "100"}, "at most 32768 pieces"},
        {"not_a_number", {"--recovery", "x", "in", "set", "100000"}, "recovery"},
        {"too_many_files", {"--recovery", "32769", "in", "set", "100000"}, "recovery"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        // One byte more than 32,768 pieces of 22 bytes can hold. At a chunk of 100000 the same
        // input needs only 8 pieces, so there the recovery count alone is the reason to refuse.
        test_files::write_file(dir / "in", bytes(32768 * 22 + 1, 7));
        auto r = run_kerfa(dir, c.args);
        EXPECT_EQ(20, r.status);
        EXPECT_NE(std::string::npos, (r.out + r.err).find(c.says)) << r.out << r.err;
        // The input is the only entry left, so neither a piece nor a recovery file was begun.
        EXPECT_EQ(1, std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
    }
}

TEST(KerfaRecovery, ARecoveryFileNamedAsTheInputIsRefusedAndTheInputKept)
{
    temp_dir dir;
    bytes source = noise(3000, 4);
    // The input has the very name that the first recovery file of "set" would get, so writing that
    // file would destroy the source.
    test_files::write_file(dir / "set.r01", source);
    auto r = run_kerfa(dir, {"--recovery", "1", "set.r01", "set", "1078"});
    EXPECT_EQ(20, r.status);
    EXPECT_NE(std::string::npos, r.out.find("is the input file")) << r.out;
    EXPECT_EQ(source, test_files::read_file(dir / "set.r01"));
}

// mendra --list names each recovery file and what the usable ones rebuild;
// a set without them lists as before.
TEST(KerfaRecovery, ListingShowsTheRecoveryFiles)
{
    temp_dir dir;
    test_files::write_file(dir / "in", noise(3000, 5));
    ASSERT_EQ(0, run_kerfa(dir, {"--recovery", "3", "in", "set", "1078"}).status);
    fs::remove(recovery_path(dir, 2));
    bytes third = test_files::read_file(recovery_path(dir, 3));
    third[8] ^= 1; // no longer a KRFR form
    test_files::write_file(recovery_path(dir, 3), third);
    auto listed = test_process::run_program(MENDRA_PROGRAM, {"--list", "set"}, dir.path(), {});
    EXPECT_EQ(0, listed.status);
    for (const char *line : {"Recovery file set.r01                  fits\n",
                             "Recovery file set.r02                  missing\n",
                             "Recovery file set.r03                  not a recovery file\n",
                             "Recovery files: 1 of 3 usable; any 1 lost piece can be rebuilt\n"})
        EXPECT_NE(std::string::npos, listed.out.find(line)) << line << listed.out;
    // File 2 is already gone; fs::remove just returns false for it.
    for (uint32_t r = 1; r <= 3; r++)
        fs::remove(recovery_path(dir, r));
    listed = test_process::run_program(MENDRA_PROGRAM, {"--list", "set"}, dir.path(), {});
    EXPECT_EQ(std::string::npos, listed.out.find("Recovery")) << listed.out;
}

// The recovery files are no pieces to a joiner that does not know them: the
// data pieces alone join into the source.
TEST(KerfaRecovery, TheDataPiecesStillJoinBesideTheRecoveryFiles)
{
    temp_dir dir;
    bytes source = noise(5000, 6);
    test_files::write_file(dir / "in", source);
    ASSERT_EQ(0, run_kerfa(dir, {"--recovery", "2", "in", "set", "1078"}).status);
    auto joined = test_process::run_program(MENDRA_PROGRAM, {"set", "out"}, dir.path(), {});
    EXPECT_EQ(0, joined.status) << joined.out;
    EXPECT_EQ(source, test_files::read_file(dir / "out"));
}

TEST(KerfaRecovery, NoRecoveryFilesWithZero)
{
    temp_dir dir;
    test_files::write_file(dir / "in", noise(3000, 1));
    ASSERT_EQ(0, run_kerfa(dir, {"--recovery", "0", "in", "set", "1078"}).status);
    // 3000 bytes at 1000 a piece make three pieces, so the split itself ran to its end.
    EXPECT_TRUE(fs::exists(piece_path(dir, 3)));
    EXPECT_FALSE(fs::exists(recovery_path(dir, 1)));
}

} // namespace
