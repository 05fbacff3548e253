// Processes, scratch directories and crafted pieces for the joiner's tests.
// A crafted piece is assembled from a few chunks; unless a test gives its own
// FORM length, the walk over it ends right after its last chunk.
#include "tests/join/support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// These helpers turn a list of chunks into the raw bytes of a piece file, and the fixture puts
// such files in a scratch directory where the real programs run. The chunk builders produce ids
// and payloads, and piece() adds lengths, pads and the FORM header. placed() works later, on
// finished bytes: it walks them again to patch positions, so it depends on the field order the
// INFO builders use.
std::string be32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++)
        bytes[i] = (char)(value >> (24 - 8 * i));
    return bytes;
}

// Seven words at offsets 0 to 24: total, count, position, unit, secs, bits, compressed. placed()
// reads position at 8 and unit at 12.
chunk info(uint32_t count, uint32_t unit, uint32_t bits, uint32_t compressed)
{
    return {"INFO", be32(0) + be32(count) + be32(0) + be32(unit) + be32(0) + be32(bits) + be32(compressed)};
}

chunk info_of(uint32_t total, uint32_t count, uint32_t unit, uint32_t bits, uint32_t secs)
{
    return {"INFO", be32(total) + be32(count) + be32(0) + be32(unit) + be32(secs) + be32(bits) + be32(0)};
}

chunk info_at(uint32_t count, uint32_t unit, uint32_t position)
{
    return {"INFO", be32(0) + be32(count) + be32(position) + be32(unit) + be32(0) + be32(0) + be32(0)};
}

chunk name(const std::string &text)
{
    return {"NAME", text};
}

chunk body(const std::string &data)
{
    return {"BODY", data};
}

chunk chks(const std::string &data)
{
    uint32_t sum = 0;
    // Unsigned, so a byte above 0x7F adds 128 to 255 and not a negative number: bytes 01 FF sum to
    // 256.
    for (unsigned char c : data)
        sum += c;
    return {"CHKS", be32(sum)};
}

chunk end_marker(uint32_t value)
{
    return {"EOF ", be32(value)};
}

std::string content(size_t size)
{
    std::string bytes(size, '\0');
    // A fixed nonzero seed makes equal sizes give equal bytes; from zero the shifts and xors would
    // yield only zeros.
    uint32_t x = 2463534242u;
    for (char &c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = (char)(x >> 24);
    }
    return bytes;
}

std::string piece(const std::vector<chunk> &chunks, int64_t form_length)
{
    std::string bytes;
    // Starts at 4 for the KRFA type. A single BODY of 3 bytes gives 4 + 8 + 3 = 15, although its
    // pad makes 16 bytes follow the FORM length.
    uint32_t walked = 4;
    for (const chunk &c : chunks) {
        uint32_t length = c.length < 0 ? (uint32_t)c.data.size() : (uint32_t)c.length;
        bytes += c.id + be32(length) + c.data;
        // The pad follows the real data size, even when the chunk declares another length.
        if (c.pad && (c.data.size() & 1))
            bytes += '\0';
        walked += 8 + length;
    }
    return "FORM" + be32(form_length < 0 ? walked : (uint32_t)form_length) + "KRFA" + bytes;
}

std::string plain_piece(uint32_t count, uint32_t unit, const std::string &stored, const std::string &data)
{
    return piece({info(count, unit), name(stored), body(data), chks(data)});
}

namespace {

// The caller makes sure four bytes exist at this offset.
uint32_t be32_at(const std::string &bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++)
        value = value << 8 | (uint8_t)bytes[at + i];
    return value;
}

} // namespace

std::vector<std::string> placed(std::vector<std::string> pieces)
{
    // Counts the BODY bytes of the pieces so far: bodies of 10, 10 and 4 with units 1, 2 and 3 get
    // positions 0, 10 and 20.
    uint32_t position = 0;
    for (std::string &bytes : pieces) {
        size_t info = std::string::npos;
        uint32_t data = 0;
        bool body_seen = false;
        for (size_t at = 12; at + 8 <= bytes.size();) {
            std::string id = bytes.substr(at, 4);
            uint32_t length = be32_at(bytes, at + 4);
            // The 16 bytes cover the position and unit words accessed below.
            if (id == "INFO" && info == std::string::npos && at + 8 + 16 <= bytes.size())
                info = at + 8;
            if (id == "BODY" && !body_seen) {
                body_seen = true;
                data = length;
            }
            // Added in 64 bits, so a huge declared length ends the walk instead of wrapping.
            at += 8 + (uint64_t)length + (length & 1);
        }
        if (info != std::string::npos && be32_at(bytes, info + 12) != 0 && be32_at(bytes, info + 8) == 0)
            bytes.replace(info + 8, 4, be32(position));
        position += data;
    }
    return pieces;
}

void JoinTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mendra-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the name is copied to dir only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
}

void JoinTest::TearDown()
{
    std::filesystem::remove_all(dir);
}

void JoinTest::write(const std::string &file, const std::string &bytes) const
{
    // The temporary stream closes at the end of the statement, before a program can open the file.
    std::ofstream(path(file), std::ios::binary) << bytes;
}

// A missing file reads as an empty string, the same as an empty one; exists() tells them apart.
std::string JoinTest::read(const std::string &file) const
{
    std::ifstream in(path(file), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool JoinTest::exists(const std::string &file) const
{
    return std::filesystem::exists(path(file));
}

run_result JoinTest::mendra(const std::vector<std::string> &args, const std::string &input) const
{
    return test_process::run_program(MENDRA_PATH, args, dir, {{"", input}});
}

run_result JoinTest::mendra_answering(const std::vector<std::string> &args,
                                      const std::vector<test_process::answer> &answers) const
{
    return test_process::run_program(MENDRA_PATH, args, dir, answers);
}

run_result JoinTest::kerfa(const std::vector<std::string> &args) const
{
    return test_process::run_program(KERFA_PATH, args, dir, {});
}
