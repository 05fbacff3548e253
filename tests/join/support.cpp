// Processes, scratch directories and crafted pieces for the joiner's tests.
// A crafted piece is assembled from a few chunks; unless a test gives its own
// FORM length, the walk over it ends right after its last chunk.
#include "tests/join/support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string be32(uint32_t value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++)
        bytes[i] = (char)(value >> (24 - 8 * i));
    return bytes;
}

chunk info(uint32_t count, uint32_t unit, uint32_t bits, uint32_t compressed)
{
    return {"INFO", be32(0) + be32(count) + be32(0) + be32(unit) + be32(0) + be32(bits) + be32(compressed)};
}

chunk info_of(uint32_t total, uint32_t count, uint32_t unit, uint32_t bits, uint32_t secs)
{
    return {"INFO", be32(total) + be32(count) + be32(0) + be32(unit) + be32(secs) + be32(bits) + be32(0)};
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
    uint32_t walked = 4;
    for (const chunk &c : chunks) {
        uint32_t length = c.length < 0 ? (uint32_t)c.data.size() : (uint32_t)c.length;
        bytes += c.id + be32(length) + c.data;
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

void JoinTest::SetUp()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mendra-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
}

void JoinTest::TearDown()
{
    std::filesystem::remove_all(dir);
}

void JoinTest::write(const std::string &file, const std::string &bytes) const
{
    std::ofstream(path(file), std::ios::binary) << bytes;
}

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
