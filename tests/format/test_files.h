// Files for tests: a fresh temporary directory per test, removed afterwards,
// and whole-file reads, writes and hex fixtures. Shared by the unit tests of
// the support module and the end-to-end tests of the programs.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_files {

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

// A directory of its own under TMPDIR (or /tmp), gone when the object is.
class temp_dir {
public:
    temp_dir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kerfa-test.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            ADD_FAILURE() << "mkdtemp " << pattern;
        path_ = name.data();
    }
    ~temp_dir()
    {
        std::error_code ignored;
        // Read-only modes left by a test must not keep the tree from going.
        for (auto &entry : fs::recursive_directory_iterator(path_, ignored))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;

    const fs::path &path() const { return path_; }
    fs::path operator/(const std::string &name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void write_file(const fs::path &path, const bytes &data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), (std::streamsize)data.size());
    ASSERT_TRUE(out.good()) << path;
}

// length bytes of a fixed pseudo-random sequence chosen by seed.
inline bytes noise(size_t length, unsigned seed)
{
    std::mt19937 random(seed);
    bytes data(length);
    for (uint8_t &b : data)
        b = (uint8_t)random();
    return data;
}

inline bytes read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Hex digits to bytes; blanks, newlines and "|" (a reader's field mark) are ignored.
inline bytes hex(const std::string &text)
{
    bytes out;
    int high = -1;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            continue;
        if (high < 0) {
            high = digit;
        } else {
            out.push_back((uint8_t)(high << 4 | digit));
            high = -1;
        }
    }
    EXPECT_LT(high, 0) << "odd number of hex digits in fixture";
    return out;
}

inline bytes text_bytes(const std::string &text)
{
    return bytes(text.begin(), text.end());
}

inline bytes operator+(bytes a, const bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace test_files
