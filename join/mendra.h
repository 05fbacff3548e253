// The command-line joiner's own parts around the shared join run: the
// console settings (mendra.cpp), and the dialogues that settle the output file's name with the user (naming.cpp).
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

// Non-zero when outputname is a piece of the set, and says so: writing it
// would destroy the data being joined.
int refuse_piece_name(void);

// Opens outputname for writing; while that fails, says so and asks for
// another name. 0 when the user gives up.
int open_output_file(void);

// The console joiner's settings for the join run, which its test borrows.
extern const struct join_ui console_ui;

// The join run with the console's settings, after the arguments: needs
// base_name and the transfer buffer; takes over outputname (a heap string or
// null) and frees it. Answers the exit status: 0 clean, 5 with warnings, 20
// failed.
int join_units(void);

// Keeps standard output for the JSON document and points the program's
// other output at standard error. 0 when standard output cannot take it (reported).
int start_json_document(void);

// mendra --test and --list of the set base_name (mendra_inspect.cpp): the
// problems and a summary in text, or, with json, one JSON document on
// standard output (after start_json_document) while every message and
// prompt goes to standard error. Answer the exit status. The test needs the transfer buffer.
int test_units(int json);
int list_units(int json);
