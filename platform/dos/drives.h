// The drive table of the DOS layer and the walk from a DOS path to host
// names, shared by the directory, path and listing services. A drive maps
// to a host directory; its current directory is kept as the list of host
// names below that root, so the DOS form shows the names as the host has
// them and a typed upper-case path still finds them.
#pragma once

#include <string>
#include <vector>

struct DosDrive {
    bool present = false;
    std::string root;               // host directory, without a trailing '/' ("" for the host root)
    int removable = -1;             // 1, 0, or -1 when the host device decides
    std::vector<std::string> cwd;   // host names below the root
};

// A place on a drive: the drive number and the host names below its root.
struct DosPlace {
    int drive = 0;
    std::vector<std::string> parts;
};

// The drive (1 = A ... 26 = Z), null when out of range.
DosDrive *dos_drive(int drive);
// Splits a DOS path into its place: drive prefix or the current drive,
// absolute or relative to the drive's current directory, "." and ".."
// folded (never above the root), each name matched to a host name (exact
// first, then the only one equal to it without regard to case); names that
// match nothing, or several names, are kept as written. 0 when the drive is
// not in the table.
int dos_place(const char *path, DosPlace *place);
// The same, with names kept as written instead of looked up.
enum { DOS_LOOK_UP, DOS_LAST_AS_WRITTEN, DOS_ALL_AS_WRITTEN };
int dos_place_as(const char *path, DosPlace *place, int as_written);
// The host path of a place.
std::string dos_host(const DosPlace &place);
