// The names of host directories indexed without regard to case, so a DOS name
// that has no exact match is found without reading the whole directory again.
// An index is good while its directory's inode and modification time are those
// it was read at; a file this process creates is added to it and keeps it good,
// so a split into thousands of new pieces reads its directory once.
#pragma once

#include <string>

// The one host name in dir that equals name without regard to case; name
// itself when none does, when two or more do (on a host whose names have
// case they are different files, and none of them is the one asked for), or
// when dir cannot be read.
std::string name_cache_find(const std::string &dir, const std::string &name);

// The process has just created the host file path: add it to its directory's
// index, if there is one, and take the directory's new modification time.
void name_cache_created(const std::string &path);
