// The command-line joiner's own parts around the shared piece reader: the
// console settings and the run of the unit loop (mendra.cpp), and the
// dialogues that settle the output file's name with the user (naming.cpp).
// main, the help texts and the version tag stay in mendra_main.cpp.
#pragma once

#include <cstdint>

// Set once the user has typed a name or agreed to replace a file: then a
// stored name is not confirmed again.
extern int entered;
// The line buffer for typed names.
extern char namebuffer[256];

// The dialogues; each answers non-zero to go on and 0 when the user gives up.
// They work on outputname.
int name_ok(void);
int get_name(void);
int duplicate_name(void);

// Non-zero when outputname is a piece of the set on disk, and says so:
// writing it would destroy the data being joined.
int refuse_piece_name(void);

// Opens outputname for writing; while that fails, says so and asks for
// another name. 0 when the user gives up.
int open_output_file(void);

// Joins the unit of index unit: 1 when it was joined, 0 when the join must stop.
int mendra(int32_t unit);

// The run after the arguments: opens an output named on the command line,
// joins unit after unit, closes the output and applies the protection bits.
// Needs base_name, filename and the transfer buffer; takes over outputname
// (a heap string or null) and frees it. Answers the exit status.
int join_units(void);
