// What the joiner's end-to-end tests share: a scratch directory per test, the
// built programs run as processes with scripted standard input, and crafted
// piece files assembled from a few chunks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/format/test_process.h"

using run_result = test_process::result;

// A chunk of a crafted piece. The length field is the data's length unless
// length is given; a pad byte follows odd data unless pad is false.
struct chunk {
    std::string id;
    std::string data;
    int64_t length = -1;
    bool pad = true;
};

std::string be32(uint32_t value);
chunk info(uint32_t count, uint32_t unit, uint32_t bits = 0, uint32_t compressed = 0);
// An INFO chunk with the set's total size and time stamp too.
chunk info_of(uint32_t total, uint32_t count, uint32_t unit, uint32_t bits = 0, uint32_t secs = 0);
// An INFO chunk with a data position of its own.
chunk info_at(uint32_t count, uint32_t unit, uint32_t position);
chunk name(const std::string &text);
chunk body(const std::string &data);
chunk chks(const std::string &data);  // the sum of data
chunk end_marker(uint32_t value);

// Bytes of every value from a simple generator; their sums pass 2^31 on
// large sets.
std::string content(size_t size);

// The piece's bytes. Without form_length the FORM length counts every chunk's
// header and data but no pad byte, so the walk ends right after the last chunk.
std::string piece(const std::vector<chunk> &chunks, int64_t form_length = -1);
// INFO, NAME, BODY and CHKS, as the splitter writes them.
std::string plain_piece(uint32_t count, uint32_t unit, const std::string &stored, const std::string &data);
// The pieces of a set with each one's data position set where a splitter
// puts it, after the data of the pieces before (the first BODY of each).
// A piece whose unit number is 0 keeps its position, as writers that leave
// both 0 do; so do a piece that gives a position already and one that does
// not walk as far as its INFO.
std::vector<std::string> placed(std::vector<std::string> pieces);

// A scratch directory for one test, removed with everything in it afterwards.
class JoinTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string &file) const { return dir + "/" + file; }
    void write(const std::string &file, const std::string &bytes) const;
    std::string read(const std::string &file) const;
    bool exists(const std::string &file) const;
    // Runs mendra with input as its whole standard input, there from the start.
    run_result mendra(const std::vector<std::string> &args, const std::string &input = "") const;
    // Runs mendra and gives each answer only once its prompt is out.
    run_result mendra_answering(const std::vector<std::string> &args,
                                const std::vector<test_process::answer> &answers) const;
    run_result kerfa(const std::vector<std::string> &args) const;

    std::string dir;
};
