// DOS paths on the host: a drive letter, a colon and backslashes, mapped through
// the drive table to a host path. Names are matched without regard to case,
// an exact match first, because the window programs' fields deliver upper case.
#pragma once

#include <string>

#include "platform/dos/rtl.h"

// The host path for a DOS path (absolute, drive-relative or relative to the
// current directory); an empty string when the drive is not in the table.
std::string dos_to_host(const char *dos_path);

// The run-time file services' way to DOS names (rtl_dos_paths): this mapping,
// and the name index told of each file they create.
extern const struct rtl_names dos_names;
