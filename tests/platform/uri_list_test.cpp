// The files of a text/uri-list that a desktop drops: which URIs name a file
// of this machine and the path each stands for.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/win/display/display.h"

namespace {

TEST(UriList, LocalFilesAndTheirPaths)
{
    char host[HOST_NAME_MAX + 1] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    struct row {
        std::string list;
        std::vector<std::string> files;
    } rows[] = {
        {"file:///home/u/data.bin\r\n", {"/home/u/data.bin"}},
        {"file:///home/u/R%C3%A9sum%C3%A9%202024.pdf", {"/home/u/Résumé 2024.pdf"}},
        {"file://localhost/tmp/a%25b\n", {"/tmp/a%b"}},
        {"file://" + std::string(host) + "/tmp/x\r\n", {"/tmp/x"}},
        {"file:/tmp/old%20form", {"/tmp/old form"}},
        {"# a comment\r\nfile:///a\r\n\r\nfile:///b\r\n", {"/a", "/b"}},
        {"file://elsewhere.example/tmp/x\r\n", {}},
        {"http://example.com/x\r\nsmb://server/share/y\r\n", {}},
        {"file:///bad%2", {}},
        {"file:///bad%zz", {}},
        {"file:///nul%00inside", {}},
        {"file://localhost", {}},
        {"", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.list);
        EXPECT_EQ(display::files_of_uri_list(r.list), r.files);
    }
}

} // namespace
