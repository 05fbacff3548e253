// The one option parser of the four programs: GNU-style long options read
// from a program's table of rows, with --help and --version answered for
// every program, while every other word stays a positional argument in its
// order. It lives beside the support module because every program links that
// module already; what a program's options mean stays in the program.
//
// How a program uses it:
//
//     int keep_time = 0;
//     const char *new_name = nullptr;
//     const struct option_row kerfa_rows[] = {
//         {"keep-time", 0, nullptr, "apply the source's time stamp", &keep_time, nullptr},
//         {"name", 0, "NAME", "store NAME as the file's name", nullptr, &new_name},
//         {},
//     };
//     const struct program_options kerfa_options = {"kerfa", "Usage: ...\n", kerfa_rows, nullptr};
//     ...
//     int status;
//     if (!parse_options(&argc, argv, &kerfa_options, &status))
//         return status;
//     // argv[1] .. argv[argc - 1] are now the positional arguments, in order.
//
// A new option is one more row (before the empty row that ends the table):
// its long name without the dashes, a letter for a one-letter form or 0, the
// name of its value in the help (null for an option without a value), one
// line of help, and where the parser records it: `given` is set to 1 when the
// option appears, `value` receives its value (the last one given wins).
//
// The words, from left to right:
// - "--NAME" and "--NAME=VALUE" are the option NAME; an option with a value
//   also takes the next word as its value ("--NAME VALUE").
// - "-L", where L is the letter of a row, is that option ("-h" is --help).
// - "--" ends the options: every later word is positional, "--x" included.
// - Everything else is positional: "-", "-1000", "/P", "-x" for a letter no
//   row has, and every word after "--".
// - An unknown "--word", a value given to an option without one, or a
//   missing value prints "PROGRAM: unknown option '--word'\nTry 'PROGRAM
//   --help'.\n" (or the like; PROGRAM is argv[0], the name as started) on
//   standard error and ends with status 20.
// - "--help" prints the usage, the options and where the manual is on
//   standard output, "--version" the program's name and version; both end
//   with status 0. The first of these words from the left decides.
#pragma once

struct option_row {
    const char *name;       // the long name without its dashes, "keep-time"; null ends a table
    char letter;            // the letter of the one-letter form "-L", or 0 for none
    const char *value_name; // the value's name in the help, "NAME"; null when the option takes none
    const char *help;       // one line for --help
    int *given;             // set to 1 when the option appears; may be null
    const char **value;     // receives the option's value; null when it takes none
};

struct program_options {
    const char *name;          // the program's name, for --version and the manual line
    const char *usage;         // what --help prints before the options: the usage line and a few lines on the arguments
    const struct option_row *rows; // the program's own options, ended by a row with a null name; may be null
    const char *notes;         // what --help prints after the options and before the manual line; may be null
};

// The version of the programs, as the build names it.
extern const char kerfa_version[];

// Reads the options out of argv. Returns non-zero when the program is to run:
// argv[1] .. argv[*argc - 1] then hold the positional arguments in their
// order, argv[0] is kept and argv[*argc] is null. Returns 0 when the program
// is to end at once with *status: 0 after --help or --version, 20 after a
// word it refused (its message already printed).
int parse_options(int *argc, char **argv, const struct program_options *program, int *status);

// Prints the --help text of the program on standard output.
void print_options_help(const struct program_options *program);
