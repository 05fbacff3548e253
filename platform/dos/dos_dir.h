// Directory listings the DOS way, for the list box's LB_DIR: the files of
// the current directory that match a DOS wildcard pattern and an attribute
// set, subdirectories as "[name]" and drives as "[-x-]". Host files take DOS
// attributes from what the host says: a name starting with '.' is hidden, a
// file the user may not write is read-only, every regular file has the
// archive bit; there are no system files.
#pragma once

#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/common/name_block.h"

// DOS wildcard matching, without regard to case: '*' and '?' in the name
// part and the extension part separately, as FCB patterns worked ("*.*"
// matches every name, "*" only names without an extension, "*." likewise,
// "A?.TXT" two-letter names starting with A). The name and extension are
// split at the last '.'.
int dos_match(const char *pattern, const char *name);

// Appends the entries that LB_DIR adds for `pattern` (a DOS path whose last
// part may hold wildcards; relative to the current directory) and the DDL_
// attribute set to `entries`, unsorted: matching files by their host names,
// "[name]" for matching subdirectories when DDL_DIRECTORY is set ("[..]"
// where the directory has a parent, never "[.]"), and "[-x-]" with the lower-
// case letter for every drive of the table when DDL_DRIVES is set. With
// DDL_EXCLUSIVE plain read-write files are left out. Answers the number of
// entries added, or -1 when the pattern's directory does not exist. The
// block is sized once for the whole directory before it fills.
int dos_dir_list(const char *pattern, unsigned attributes, NameBlock &entries);

// The names of a host directory as the last listing read them, while the
// directory is as it was then (st: its status now); null when no listing
// of it is kept. The name index takes them instead of reading the folder
// again.
const NameBlock *dos_dir_names(const std::string &host, const struct stat &st);
// How many names of a host directory equal name without regard to case
// (found: the first of them), from the listing kept of it while the
// directory is as it was then (st: its status now); -1 when none is kept.
// The listing is in that order, so this costs no index of the folder.
int dos_dir_spellings(const std::string &host, const struct stat &st, std::string_view name, std::string *found);

// Starts reading the listing of a DOS directory on a thread of its own, for
// the first LB_DIR of it: a program calls it as it starts, for the folder it
// opens in. Nothing when it is listed already.
void dos_dir_read_ahead(const char *dos_dir);

// The process is about to create, remove or rename a file at the host path:
// a listing of its folder that is still as read keeps up with the change.
void dos_dir_changing(const std::string &path);
// The process has removed (or renamed away) the host path gone and created
// (or renamed to) made, either empty when there is none: the listings of
// their folders take the change when the folder was as listed just before,
// else they are read again at their next use.
void dos_dir_changed(const std::string &gone, const std::string &made);
