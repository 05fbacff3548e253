// The erasure code: the field it works in, and rebuilding every pattern of
// lost streams that the code promises to survive (all of them for small
// sets, random ones for large sets and at the limit of 32,768 data streams),
// whole and in stretches.
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <isa-l/erasure_code.h>

#include "recovery/erasure_code.h"
#include "recovery/gf16.h"

namespace {

TEST(Gf16, DefiningPolynomialHasNoRootSoTheQuotientIsAField)
{
    for (int r = 0; r < 256; r++)
        EXPECT_NE(0, gf_mul((uint8_t)r, (uint8_t)r) ^ r ^ GF16_BETA) << r;
}

TEST(Gf16, EveryNonZeroElementHasItsInverse)
{
    for (uint32_t a = 1; a < 65536; a++)
        ASSERT_EQ(1, gf16_mul((uint16_t)a, gf16_inv((uint16_t)a))) << a;
    EXPECT_EQ(0, gf16_inv(0));
}

TEST(Gf16, ProductsAreAssociativeCommutativeDistributiveAndMatchTheByteMatrix)
{
    std::mt19937 random(7);
    for (int i = 0; i < 200000; i++) {
        uint16_t a = (uint16_t)random(), b = (uint16_t)random(), c = (uint16_t)random();
        ASSERT_EQ(gf16_mul(a, b), gf16_mul(b, a));
        ASSERT_EQ(gf16_mul(gf16_mul(a, b), c), gf16_mul(a, gf16_mul(b, c)));
        ASSERT_EQ(gf16_mul(a, gf16_add(b, c)), gf16_add(gf16_mul(a, b), gf16_mul(a, c)));
        uint8_t m[4];
        gf16_matrix(a, m);
        uint8_t high = (uint8_t)(b >> 8), low = (uint8_t)b;
        uint16_t by_matrix = (uint16_t)((gf_mul(m[0], high) ^ gf_mul(m[1], low)) << 8 |
                                        (gf_mul(m[2], high) ^ gf_mul(m[3], low)));
        ASSERT_EQ(gf16_mul(a, b), by_matrix);
    }
}

using streams = std::vector<std::vector<uint8_t>>;

streams noise(uint32_t count, uint32_t length, uint32_t seed)
{
    std::mt19937 random(seed);
    streams s(count, std::vector<uint8_t>(length));
    for (auto &stream : s)
        for (uint8_t &b : stream)
            b = (uint8_t)random();
    return s;
}

std::vector<const uint8_t *> reading(const streams &s)
{
    std::vector<const uint8_t *> p;
    for (const auto &stream : s)
        p.push_back(stream.data());
    return p;
}

std::vector<uint8_t *> writing(streams &s)
{
    std::vector<uint8_t *> p;
    for (auto &stream : s)
        p.push_back(stream.data());
    return p;
}

streams encode(const streams &data, uint32_t first, uint32_t count, uint32_t length)
{
    std::vector<uint32_t> rows(count);
    for (uint32_t i = 0; i < count; i++)
        rows[i] = first + i;
    ec_product *encoder = ec_encoder((uint32_t)data.size(), rows.data(), count);
    EXPECT_NE(nullptr, encoder);
    streams parity(count, std::vector<uint8_t>(length));
    if (encoder) {
        EXPECT_EQ(1, ec_run(encoder, length, reading(data).data(), writing(parity).data()));
        ec_free(encoder);
    }
    return parity;
}

// Rebuilds the data streams lost from the recovery streams that are left
// (lost_rows are missing too) and says whether they came back whole.
::testing::AssertionResult rebuilds(const streams &data, const streams &parity, const std::vector<uint32_t> &lost,
                                    const std::vector<uint32_t> &lost_rows, uint32_t length)
{
    uint32_t k = (uint32_t)data.size();
    std::vector<uint32_t> rows;
    for (uint32_t r = 0; r < parity.size() && rows.size() < lost.size(); r++) {
        if (std::find(lost_rows.begin(), lost_rows.end(), r) == lost_rows.end())
            rows.push_back(r);
    }
    if (rows.size() < lost.size())
        return ::testing::AssertionFailure() << "too few recovery streams left";
    ec_product *rebuilder = ec_rebuilder(k, lost.data(), (uint32_t)lost.size(), rows.data());
    if (!rebuilder)
        return ::testing::AssertionFailure() << "no rebuilder";
    std::vector<const uint8_t *> kept;
    for (uint32_t c = 0; c < k; c++) {
        if (std::find(lost.begin(), lost.end(), c) == lost.end())
            kept.push_back(data[c].data());
    }
    streams recovery; // the rebuild works in them
    for (uint32_t r : rows)
        recovery.push_back(parity[r]);
    streams out(lost.size(), std::vector<uint8_t>(length, 0xEE));
    int ran = ec_rebuild(rebuilder, length, kept.data(), writing(recovery).data(), writing(out).data());
    ec_free(rebuilder);
    if (!ran)
        return ::testing::AssertionFailure() << "rebuild did not run";
    for (size_t i = 0; i < lost.size(); i++) {
        if (out[i] != data[lost[i]])
            return ::testing::AssertionFailure() << "stream " << lost[i] << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Every pattern of up to n lost streams among k data and n recovery streams,
// for the small sets: each subset of the k + n streams as a bit mask.
TEST(ErasureCode, EveryPatternOfUpToNLostStreamsIsRebuiltInSmallSets)
{
    const uint32_t length = EC_BLOCK + 952; // a full block and a short one
    for (uint32_t k = 1; k <= 7; k++) {
        for (uint32_t n = 1; n <= 3; n++) {
            streams data = noise(k, length, k * 10 + n);
            streams parity = encode(data, 0, n, length);
            for (uint32_t mask = 1; mask < (1u << (k + n)); mask++) {
                if ((uint32_t)__builtin_popcount(mask) > n)
                    continue;
                std::vector<uint32_t> lost, lost_rows;
                for (uint32_t s = 0; s < k + n; s++) {
                    if (mask & (1u << s))
                        (s < k ? lost : lost_rows).push_back(s < k ? s : s - k);
                }
                if (lost.empty())
                    continue;
                ASSERT_TRUE(rebuilds(data, parity, lost, lost_rows, length)) << "k " << k << " n " << n
                                                                              << " mask " << mask;
            }
        }
    }
}

TEST(ErasureCode, RandomPatternsInAThousandStreams)
{
    const uint32_t k = 1000, n = 50, length = 2 * EC_BLOCK + 320;
    streams data = noise(k, length, 1);
    streams parity = encode(data, 0, n, length);
    std::mt19937 random(2);
    for (uint32_t lost_count : {1u, 2u, 17u, 49u, 50u}) {
        std::vector<uint32_t> all(k), lost;
        for (uint32_t i = 0; i < k; i++)
            all[i] = i;
        std::shuffle(all.begin(), all.end(), random);
        lost.assign(all.begin(), all.begin() + lost_count);
        std::sort(lost.begin(), lost.end());
        // The recovery streams left: n - lost_count of them are lost too.
        std::vector<uint32_t> rows(n), lost_rows;
        for (uint32_t r = 0; r < n; r++)
            rows[r] = r;
        std::shuffle(rows.begin(), rows.end(), random);
        lost_rows.assign(rows.begin(), rows.begin() + (n - lost_count));
        EXPECT_TRUE(rebuilds(data, parity, lost, lost_rows, length)) << lost_count << " lost";
    }
}

// 32,768 data streams: the first and last columns, with enough recovery
// rows that their tables are made as the workers come to them.
TEST(ErasureCode, AtTheLimitOf32768DataStreams)
{
    const uint32_t k = EC_MAX_DATA, length = 64;
    streams data = noise(k, length, 3);
    for (uint32_t n : {2u, 20u}) {
        streams parity = encode(data, 0, n, length);
        std::vector<uint32_t> lost = {0, k - 1};
        for (uint32_t c = 1; lost.size() < n; c += 1637)
            lost.insert(lost.end() - 1, c);
        EXPECT_TRUE(rebuilds(data, parity, lost, {}, length)) << n << " lost";
    }
}

TEST(ErasureCode, StretchesAndRowRangesGiveTheSameRecoveryStreams)
{
    const uint32_t k = 9, n = 4, length = 5 * EC_BLOCK + 100;
    streams data = noise(k, length, 4);
    streams whole = encode(data, 0, n, length);
    // Rows 1 and 2 alone, stretch by stretch (two blocks, then the rest).
    const uint32_t middle[2] = {1, 2};
    ec_product *encoder = ec_encoder(k, middle, 2);
    ASSERT_NE(nullptr, encoder);
    streams part(2, std::vector<uint8_t>(length));
    for (uint32_t at = 0; at < length; at += 2 * EC_BLOCK) {
        uint32_t stretch = std::min(2 * EC_BLOCK, length - at);
        std::vector<const uint8_t *> in;
        for (const auto &d : data)
            in.push_back(d.data() + at);
        uint8_t *out[2] = {part[0].data() + at, part[1].data() + at};
        ASSERT_EQ(1, ec_run(encoder, stretch, in.data(), out));
    }
    ec_free(encoder);
    EXPECT_EQ(whole[1], part[0]);
    EXPECT_EQ(whole[2], part[1]);
}

// The recovery streams symbol by symbol, as the format gives them: blocks of
// two byte planes, the last one shorter, each symbol the Cauchy sum of the
// data symbols at its place. Stored recovery files depend on these bytes.
TEST(ErasureCode, RecoveryStreamsAreTheCauchySumsOfTheDataSymbols)
{
    struct shape {
        uint32_t k, n, length;
    } shapes[] = {{1, 1, 100}, {7, 3, 2 * EC_BLOCK + 300}, {40, 5, EC_BLOCK + 130}};
    for (const shape &s : shapes) {
        SCOPED_TRACE(s.k);
        streams data = noise(s.k, s.length, s.k);
        streams parity = encode(data, 0, s.n, s.length);
        for (uint32_t at = 0; at < s.length; at += EC_BLOCK) {
            uint32_t half = std::min(EC_BLOCK, s.length - at) / 2;
            for (uint32_t r = 0; r < s.n; r++) {
                for (uint32_t i = 0; i < half; i++) {
                    uint16_t sum = 0;
                    for (uint32_t c = 0; c < s.k; c++)
                        sum = gf16_add(sum, gf16_mul(ec_coefficient(r, c),
                                                     (uint16_t)(data[c][at + i] << 8 | data[c][at + half + i])));
                    ASSERT_EQ(sum >> 8, parity[r][at + i]) << r << " " << at + i;
                    ASSERT_EQ(sum & 0xFF, parity[r][at + half + i]) << r << " " << at + i;
                }
            }
        }
    }
}

TEST(ErasureCode, CountsOutsideTheLimitsAreRefused)
{
    uint32_t lost[2] = {3, 1}, rows[2] = {0, 0}, good_lost[2] = {1, 3}, good_rows[2] = {0, 1};
    uint32_t beyond[2] = {EC_MAX_RECOVERY - 1, EC_MAX_RECOVERY}, twice[2] = {3, 3};
    EXPECT_EQ(nullptr, ec_encoder(0, good_rows, 1));
    EXPECT_EQ(nullptr, ec_encoder(EC_MAX_DATA + 1, good_rows, 1));
    EXPECT_EQ(nullptr, ec_encoder(10, good_rows, 0));
    EXPECT_EQ(nullptr, ec_encoder(10, beyond, 2));
    EXPECT_EQ(nullptr, ec_encoder(10, twice, 2));
    EXPECT_EQ(nullptr, ec_rebuilder(10, lost, 2, good_rows));   // not increasing
    EXPECT_EQ(nullptr, ec_rebuilder(10, good_lost, 2, rows));   // a row twice
    EXPECT_EQ(nullptr, ec_rebuilder(3, good_lost, 2, good_rows)); // a column beyond the data
    ec_product *fine = ec_rebuilder(10, good_lost, 2, good_rows);
    ASSERT_NE(nullptr, fine);
    EXPECT_EQ(0, ec_run(fine, 2, nullptr, nullptr)); // a rebuilder is run by ec_rebuild
    ec_free(fine);
}

// The stripe keeps every stream a run holds within the room, for the largest
// code too, and takes a stream whole when it fits.
TEST(ErasureCode, StripesKeepEveryStreamWithinTheRoom)
{
    const size_t most = (size_t)EC_MAX_DATA + EC_MAX_RECOVERY;
    struct sizing {
        size_t streams;
        uint32_t length, stripe;
    } cases[] = {
        {10, 1000, 1000},                          // whole
        {1, 300u << 20, EC_STRIPE_ROOM},           // one stream larger than the room
        {1000, 1u << 20, 65 * EC_BLOCK},           // whole blocks
        {most, 1u << 20, EC_BLOCK},                // the largest code: one block each
        {most, 16, 16},                            // short streams whole
        {most + 1, 1u << 20, 0},                   // not one block each
    };
    for (const sizing &c : cases) {
        EXPECT_EQ(c.stripe, ec_stripe(c.streams, c.length)) << c.streams << " x " << c.length;
        EXPECT_LE(c.streams * ec_stripe(c.streams, c.length), EC_STRIPE_ROOM);
    }
}

} // namespace
