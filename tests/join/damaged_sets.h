// Damaged, truncated and mixed sets that both joiners must refuse or warn
// about with the same texts: one table, run through mendra as a process and
// through wmendra on the headless display.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct damaged_set {
    std::string name;
    std::vector<std::string> pieces;  // base.001, base.002, ...
    std::vector<std::string> texts;   // every report, in order, as both joiners give them
    int status;                       // mendra's exit status
    std::string joined;               // the output after a join that ended (a failed one leaves none)
    const char *read_error_at;        // the read-error seam's offset, or null
};

std::vector<damaged_set> damaged_sets();

// A row by its name, in the test's name and its messages.
inline void PrintTo(const damaged_set &row, std::ostream *os)
{
    *os << row.name;
}
