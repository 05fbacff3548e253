// The recovery files beside a set, as mendra --list shows them: each file
// base.r01, base.r02, ... looked at, whether it is whole and of the set (its
// parity is not read), and how many lost pieces those that are can rebuild,
// as lines of text or as a part of the JSON document. A set without
// recovery files shows nothing here.
#pragma once

struct json_writer;

// Prints the recovery files of base on standard output, after the listing
// of its pieces.
void print_recovery_files(const char *base);
// Writes them as the member "recovery" of the open JSON object: null when
// there are none.
void json_recovery_files(struct json_writer *json, const char *base);
