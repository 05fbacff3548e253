// The read-error seam of the test builds (read_seam.cpp linked in place of
// format/seams.cpp): with KERFA_TEST_READ_ERROR_AT set to a byte offset,
// every read of a source that reaches that offset fails there as a read
// error (EIO), in the joiners' pieces and the splitters' input alike.
#pragma once

inline constexpr char READ_ERROR_SEAM[] = "KERFA_TEST_READ_ERROR_AT";

#include <cstdint>

// The seam's offset as the environment sets it; UINT64_MAX for none. Its
// name is what the test of the shipped programs looks for.
uint64_t read_seam_from_environment(void);
