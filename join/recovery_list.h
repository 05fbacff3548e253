// The recovery files beside a set, as mendra --list shows them: each file
// base.r01, base.r02, ... found, read without its parity, and how many lost
// pieces those that fit the set can rebuild. A set without recovery files
// shows nothing here.
#pragma once

// Prints the recovery files of base on standard output, after the listing
// of its pieces.
void print_recovery_files(const char *base);
