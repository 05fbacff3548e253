// DOS paths on the host: a drive letter, a colon and backslashes, mapped through
// the drive table to a host path. A name is found by its exact spelling, else
// by the one host name that equals it without regard to case.
#pragma once

#include <string>

#include "platform/dos/rtl.h"

// The host path for a DOS path (absolute, drive-relative or relative to the
// current directory); an empty string when the drive is not in the table.
std::string dos_to_host(const char *dos_path);
// The same for a file about to be written (or removed): its directories found
// as dos_to_host finds them, its last name taken as written.
std::string dos_to_host_written(const char *dos_path);
// The same with every name as written: no look-up at all.
std::string dos_to_host_plain(const char *dos_path);

// The run-time file services' way to DOS names (rtl_dos_paths): this mapping,
// and the name index told of each file they create.
extern const struct rtl_names dos_names;
