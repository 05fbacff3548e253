// What the headless tests of wkerfa share: a drive table of scratch
// directories (A: removable, C: and D: fixed), the program started through
// the test driver, and helpers that act on its controls the way a user does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/test_driver.h"
#include "tests/format/test_process.h"
#include "tests/win/split/sample_data.h"

class WkerfaTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // The host path of a file below a drive's directory ("c/SUB/A.TXT").
    std::string host(const std::string &below) const { return root + "/" + below; }
    void write(const std::string &below, const std::string &bytes) const;
    std::string read(const std::string &below) const;
    bool exists(const std::string &below) const;

    HWND control(int id) const { return driver_find(id, main); }
    // Replaces a field's text as a user does: the old text selected, the new
    // one typed over it key by key.
    void retype(int id, const std::string &text);
    // A pane to a typed directory, then a plain name typed into its field.
    void choose(int field, const std::string &directory, const std::string &name);
    // The chunk-size field given text, then left with Tab.
    void set_chunk(const std::string &text);
    // Presses Accept and runs until the program waits again.
    void accept() { driver_click(control(5)); }

    std::string root;
    int task = 0;
    HWND main = 0;
};
