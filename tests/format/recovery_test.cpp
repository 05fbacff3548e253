// The recovery file layout: a composed file read back field by field, its
// bytes at their offsets, and a table of damage (flipped bytes in every
// chunk, cuts, a description that does not hold, other files) that the
// reader must call damaged or not a recovery file.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/byte_io.h"
#include "format/recovery.h"
#include "format/stuff.h"
#include "tests/format/test_files.h"

namespace {

using test_files::bytes;

const char NAME[] = "dir/source.bin"; // 14 bytes: no pad
const char ODD_NAME[] = "source.bi";  // 9 bytes: a pad

// The set's fields, the digest table and the parity have to agree: digests holds one
// PIECE_DIGEST_LENGTH entry for each of set.count pieces, and parity holds set.parity_length
// bytes. The identity stays zero until compose computes it.
struct fixture {
    recovery_set set = {};
    bytes digests;
    bytes parity;
};

// The caller picks a count that fits the total, as with 5 pieces of 1000 for 4321 bytes: four full
// ones and a last one of 321. A test that wants a set that doesn't hold changes the fields
// afterwards.
fixture make_set(uint32_t count, uint32_t data_size, uint64_t total)
{
    fixture f;
    f.set.total_size = total;
    f.set.data_size = data_size;
    f.set.count = count;
    f.set.recovery_count = 3;
    f.set.time_stamp = 0x5F000000;
    f.set.bits = 4;
    f.set.parity_length = parity_length(total, data_size, count);
    for (uint32_t i = 0; i < SHA256_LENGTH; i++)
        f.set.source_digest[i] = (uint8_t)(0xA0 + i);
    // The values wrap at 256. With 16 bytes a digest, each piece's entry starts 112 further on (0,
    // 112, 224, 80, ...), so entries read back in the wrong order would not compare equal.
    for (uint32_t i = 0; i < count * PIECE_DIGEST_LENGTH; i++)
        f.digests.push_back((uint8_t)(i * 7));
    for (uint32_t i = 0; i < f.set.parity_length; i++)
        f.parity.push_back((uint8_t)(i * 13 + 1));
    return f;
}

// The whole file as a writer makes it: header, parity, the check over both.
bytes compose(fixture &f, uint32_t index, const char *name)
{
    uint32_t name_length = (uint32_t)std::strlen(name);
    // The identity is computed from the fixture as it stands and stored in its set, so it must
    // come before the header is composed. Changes made to the fixture before compose are therefore
    // covered by a matching identity.
    EXPECT_EQ(1, recovery_identity(&f.set, name, name_length, f.digests.data()));
    bytes file(recovery_header_length(name_length, f.set.count));
    EXPECT_EQ(file.size(), compose_recovery_header(file.data(), &f.set, index, name, name_length, f.digests.data()));
    file.insert(file.end(), f.parity.begin(), f.parity.end());
    uint8_t head[SHA256_LENGTH], parity[SHA256_LENGTH];
    // Taken before the tailer is appended, while the parity is still the last thing in the file.
    size_t parity_at = file.size() - f.parity.size();
    sha256 d;
    EXPECT_EQ(1, sha256_begin(&d));
    // The first digest runs from the chunk after the 12 bytes of the form header up to the parity
    // bytes, so it takes in the parity chunk's own id and length. The second digest covers the
    // parity bytes alone.
    EXPECT_EQ(1, sha256_add(&d, file.data() + 12, (uint32_t)parity_at - 12));
    EXPECT_EQ(1, sha256_end_bytes(&d, head));
    EXPECT_EQ(1, sha256_begin(&d));
    EXPECT_EQ(1, sha256_add(&d, f.parity.data(), (uint32_t)f.parity.size()));
    EXPECT_EQ(1, sha256_end_bytes(&d, parity));
    file.resize(file.size() + RECOVERY_TAILER_LENGTH);
    compose_recovery_tailer(file.data() + file.size() - RECOVERY_TAILER_LENGTH, head, parity);
    EXPECT_EQ(recovery_file_length(name_length, &f.set), file.size());
    return file;
}

// Rewrites the same file on every call, so one directory serves a whole table of cases. The source
// is closed before the caller looks at out, and the caller frees out whatever the result was.
int read_back(const test_files::temp_dir &dir, const bytes &file, int check, recovery_file *out)
{
    test_files::write_file(dir / "set.r01", file);
    byte_source input;
    EXPECT_EQ(1, source_open(&input, (dir / "set.r01").c_str()));
    int result = read_recovery(&input, check, out);
    source_close(&input);
    return result;
}

TEST(RecoveryFile, ComposedFileReadsBackWithEveryField)
{
    test_files::temp_dir dir;
    // The odd name brings a pad byte, which moves the digest table and the parity; both must still
    // be found.
    for (const char *name : {NAME, ODD_NAME}) {
        fixture f = make_set(5, 1000, 4321);
        bytes file = compose(f, 2, name);
        recovery_file read;
        ASSERT_EQ(RECOVERY_READ, read_back(dir, file, 1, &read)) << name;
        EXPECT_EQ(0, std::memcmp(f.set.identity, read.set.identity, SET_IDENTITY_LENGTH));
        EXPECT_EQ(4321u, read.set.total_size);
        EXPECT_EQ(1000u, read.set.data_size);
        EXPECT_EQ(5u, read.set.count);
        EXPECT_EQ(3u, read.set.recovery_count);
        EXPECT_EQ(2u, read.index);
        EXPECT_EQ(0x5F000000u, read.set.time_stamp);
        EXPECT_EQ(4u, read.set.bits);
        EXPECT_EQ(1000u, read.set.parity_length);
        EXPECT_EQ(0, std::memcmp(f.set.source_digest, read.set.source_digest, SHA256_LENGTH));
        EXPECT_STREQ(name, read.name);
        EXPECT_EQ(0, std::memcmp(f.digests.data(), read.digests, f.digests.size()));
        // Counted back from the end of the file: the tailer, then 1000 bytes of parity. This is
        // asserted because the next line reads the file at that offset.
        ASSERT_EQ(file.size() - RECOVERY_TAILER_LENGTH - 1000, read.parity_offset);
        EXPECT_EQ(0, std::memcmp(file.data() + read.parity_offset, f.parity.data(), 1000));
        recovery_file_free(&read);
    }
}

// The offsets follow from chunks of an 8-byte header and data padded to even length. The 9-byte
// name at 116 and its pad end at 126, two digests of 16 bytes run from 134 to 166, six parity
// bytes from 174 to 180, and the 64-byte check from 188 to 252.
TEST(RecoveryFile, BytesStandAtTheirOffsets)
{
    fixture f = make_set(2, 6, 11);
    bytes file = compose(f, 0, ODD_NAME);
    auto id_at = [&](size_t at) { return std::string(file.begin() + (long)at, file.begin() + (long)at + 4); };
    EXPECT_EQ("FORM", id_at(0));
    EXPECT_EQ(file.size() - 8, getlong(&file[4]));
    EXPECT_EQ("KRFR", id_at(8));
    EXPECT_EQ("RSET", id_at(12));
    EXPECT_EQ(RSET_LENGTH, getlong(&file[16]));
    EXPECT_EQ(RECOVERY_VERSION, getlong(&file[20]));
    // The total is stored as two longs with the high one first, so 11 appears only in the second.
    EXPECT_EQ(0u, getlong(&file[20 + RSET_TOTAL_SIZE]));
    EXPECT_EQ(11u, getlong(&file[24 + RSET_TOTAL_SIZE]));
    EXPECT_EQ("NAME", id_at(108));
    EXPECT_EQ(9u, getlong(&file[112]));
    EXPECT_EQ(0, file[116 + 9]); // the pad after the odd name
    EXPECT_EQ("DGST", id_at(126));
    EXPECT_EQ(32u, getlong(&file[130]));
    EXPECT_EQ("PRTY", id_at(166));
    EXPECT_EQ(6u, getlong(&file[170]));
    EXPECT_EQ("RCHK", id_at(180));
    EXPECT_EQ(64u, getlong(&file[184]));
    EXPECT_EQ(252u, file.size());
}

TEST(RecoveryFile, NamesSizesAndIdentity)
{
    char name[64];
    ASSERT_EQ(1, recovery_name(name, sizeof name, "disk", 1));
    EXPECT_STREQ("disk.r01", name);
    ASSERT_EQ(1, recovery_name(name, sizeof name, "disk", 100));
    EXPECT_STREQ("disk.r100", name);
    // "disk.r01" is 8 characters and needs a ninth byte for its terminator, so a buffer of 8 is
    // refused.
    EXPECT_EQ(0, recovery_name(name, 8, "disk", 1));

    EXPECT_EQ(1000u, parity_length(4321, 1000, 5));
    EXPECT_EQ(1000u, parity_length(2000, 1000, 2));
    EXPECT_EQ(12u, parity_length(11, 1000, 1)); // one piece: its length, made even

    fixture a = make_set(3, 10, 25), b = make_set(3, 10, 25);
    ASSERT_EQ(1, recovery_identity(&a.set, NAME, 14, a.digests.data()));
    ASSERT_EQ(1, recovery_identity(&b.set, NAME, 14, b.digests.data()));
    EXPECT_EQ(0, std::memcmp(a.set.identity, b.set.identity, SET_IDENTITY_LENGTH));
    // One changed bit in the first piece's digest must give another identity, although name, sizes
    // and count are the same.
    b.digests[5] ^= 1;
    ASSERT_EQ(1, recovery_identity(&b.set, NAME, 14, b.digests.data()));
    EXPECT_NE(0, std::memcmp(a.set.identity, b.set.identity, SET_IDENTITY_LENGTH));
}

TEST(RecoveryFile, DamageIsFoundInEveryPart)
{
    test_files::temp_dir dir;
    fixture f = make_set(4, 300, 1000);
    const bytes whole = compose(f, 1, NAME);
    const size_t parity_at = whole.size() - RECOVERY_TAILER_LENGTH - 300;
    // Flips that leave the structure readable pass without the check: at 120 the "s" of "source"
    // becomes "3", still a usable name. The piece count goes from 4 to 68, which does not fit 1000
    // bytes in pieces of 300, so it is damage even unchecked. Cuts are damage both ways.
    struct damage {
        const char *what;
        size_t at;         // a byte flipped there, or the file cut there
        int cut;
        int checked;       // the result with the check, and without it
        int unchecked;
    } cases[] = {
        {"form type", 9, 0, RECOVERY_NOT_RECOVERY, RECOVERY_NOT_RECOVERY},
        {"version", 23, 0, RECOVERY_DAMAGED, RECOVERY_DAMAGED},
        {"identity", 30, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"piece count", 20 + RSET_PIECE_COUNT + 3, 0, RECOVERY_DAMAGED, RECOVERY_DAMAGED},
        {"name", 120, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"digest table", 140, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"parity", parity_at + 150, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"check of the header", whole.size() - 40, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"check of the parity", whole.size() - 1, 0, RECOVERY_DAMAGED, RECOVERY_READ},
        {"cut in the header", 100, 1, RECOVERY_DAMAGED, RECOVERY_DAMAGED},
        {"cut in the parity", parity_at + 10, 1, RECOVERY_DAMAGED, RECOVERY_DAMAGED},
        {"cut before the check", whole.size() - RECOVERY_TAILER_LENGTH, 1, RECOVERY_DAMAGED, RECOVERY_DAMAGED},
    };
    for (const damage &d : cases) {
        bytes file = whole;
        if (d.cut)
            file.resize(d.at);
        else
            file[d.at] ^= 0x40;
        recovery_file read;
        EXPECT_EQ(d.checked, read_back(dir, file, 1, &read)) << d.what;
        recovery_file_free(&read);
        EXPECT_EQ(d.unchecked, read_back(dir, file, 0, &read)) << d.what << " unchecked";
        recovery_file_free(&read);
    }
}

// The fixture is spoiled before compose, so identity and digests match the wrong values and only
// the reader's test of the description can refuse the file. With 3 recovery files the valid
// indexes are 0 to 2, and 5000 bytes in pieces of 300 would take 17 pieces, not 4.
TEST(RecoveryFile, DescriptionsThatDoNotHoldAreDamagedEvenWithAGoodCheck)
{
    test_files::temp_dir dir;
    struct bad {
        const char *what;
        void (*spoil)(fixture &f, uint32_t &index);
    } cases[] = {
        {"index beyond the count", [](fixture &, uint32_t &index) { index = 3; }},
        {"count not the total's", [](fixture &f, uint32_t &) { f.set.total_size = 5000; }},
        {"parity length", [](fixture &f, uint32_t &) { f.set.parity_length = 298; f.parity.resize(298); }},
        {"no recovery files", [](fixture &f, uint32_t &) { f.set.recovery_count = 0; }},
    };
    for (const bad &b : cases) {
        fixture f = make_set(4, 300, 1000);
        uint32_t index = 0;
        b.spoil(f, index);
        recovery_file read;
        EXPECT_EQ(RECOVERY_DAMAGED, read_back(dir, compose(f, index, NAME), 1, &read)) << b.what;
        recovery_file_free(&read);
    }
}

TEST(RecoveryFile, APieceIsNotARecoveryFile)
{
    test_files::temp_dir dir;
    // A complete form with nothing after its type, which differs from a recovery file's only in
    // that type.
    bytes piece = {'F', 'O', 'R', 'M', 0, 0, 0, 4, 'K', 'R', 'F', 'A'};
    recovery_file read;
    EXPECT_EQ(RECOVERY_NOT_RECOVERY, read_back(dir, piece, 1, &read));
    recovery_file_free(&read);
    // An empty file is not a recovery file either, whereas one cut after its form type counts as
    // damaged.
    EXPECT_EQ(RECOVERY_NOT_RECOVERY, read_back(dir, {}, 1, &read));
    recovery_file_free(&read);
}

} // namespace
