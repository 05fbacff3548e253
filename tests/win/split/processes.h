// What the wkerfa tests need beyond the window: sample data, and programs
// run as processes (the command-line splitter and joiner, the X tools).
#pragma once

#include <string>
#include <vector>

// A pseudo-random block of bytes, the same for the same seed.
std::string sample_bytes(size_t size, unsigned seed);

struct run_result {
    std::string out;
    int status;
};
// Runs a program with arguments in a directory, standard input empty, and
// collects its standard output.
run_result run_program(const std::string &dir, const std::string &program, const std::vector<std::string> &args);
