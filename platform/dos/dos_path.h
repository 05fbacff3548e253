// DOS paths on the host: a drive letter, a colon and backslashes, mapped through
// the drive table to a host path. Names are matched without regard to case,
// an exact match first, because the window programs' fields deliver upper case.
#pragma once

#include <string>

// The host path for a DOS path (absolute, drive-relative or relative to the
// current directory); an empty string when the drive is not in the table.
std::string dos_to_host(const char *dos_path);
