// The option parser: walks the arguments once, records each option of the
// program's table where its row says, answers --help and --version, refuses
// unknown options, and packs the positional arguments to the front of argv.
#include "format/options.h"

#include <cstdio>
#include <cstring>

// Parsing packs argv in place: a read index runs ahead of a write index, so a kept word never
// overwrites one still unread. Each word is classified first, then looked up in the program's
// table and after that in the common rows, and the result goes out through the pointers of the row
// found. Help and version take the same route, their rows pointing at two flags that are shared
// static state, cleared at the start of a parse and tested after each recorded option.
const char kerfa_version[] = KERFA_VERSION;

namespace {

// Every program has these two; they follow its own rows in the help.
int help_wanted = 0;
int version_wanted = 0;
const struct option_row common_rows[] = {
    {"help", 'h', nullptr, "show this help and exit", &help_wanted, nullptr},
    {"version", 0, nullptr, "show the version and exit", &version_wanted, nullptr},
    {},
};

// The length is compared as well because a name cut from "--name=x" has no zero at its end. It
// also rules out abbreviations: "keep" does not match "keep-time".
const struct option_row *find_long(const struct option_row *rows, const char *name, size_t length)
{
    for (const struct option_row *row = rows; row && row->name; row++)
        if (std::strlen(row->name) == length && std::strncmp(row->name, name, length) == 0)
            return row;
    return nullptr;
}

const struct option_row *find_letter(const struct option_row *rows, char letter)
{
    for (const struct option_row *row = rows; row && row->name; row++)
        if (row->letter && row->letter == letter)
            return row;
    return nullptr;
}

// The row a word names, or null when the word is no option: a word of
// "--" and more, or "-L" for a letter of a row.
const struct option_row *find_row(const struct program_options *program, const char *word, size_t length)
{
    if (word[0] == '-' && word[1] == '-') {
        // length counts the two dashes: "--name=x" arrives with 6, and 4 characters are compared.
        // A program's own row wins over a common one of the same name.
        const struct option_row *row = find_long(program->rows, word + 2, length - 2);
        return row ? row : find_long(common_rows, word + 2, length - 2);
    }
    const struct option_row *row = find_letter(program->rows, word[1]);
    return row ? row : find_letter(common_rows, word[1]);
}

int is_option_word(const struct program_options *program, const char *word)
{
    if (word[0] != '-')
        return 0;
    // Any "--x" counts as an option even when no row has it, so that a mistyped one is refused
    // instead of passing as an argument.
    if (word[1] == '-')
        return word[2] != '\0';
    return word[1] != '\0' && word[2] == '\0' && find_row(program, word, 2);
}

// The result is 0 so that parse_options can return it directly as its own.
int refuse(const char *myname, const char *text, const char *word, int *status)
{
    std::fprintf(stderr, "%s: %s '%s'\nTry '%s --help'.\n", myname, text, word, myname);
    *status = 20;
    return 0;
}

void print_rows(const struct option_row *rows)
{
    for (const struct option_row *row = rows; row && row->name; row++) {
        // A longer form is cut to 63 characters.
        char form[64];
        if (row->value_name)
            std::snprintf(form, sizeof form, "--%s=%s", row->name, row->value_name);
        else
            std::snprintf(form, sizeof form, "--%s", row->name);
        if (row->letter)
            std::printf("  -%c, %-20s %s\n", row->letter, form, row->help);
        else
            std::printf("      %-20s %s\n", form, row->help);
    }
}

} // namespace

void print_options_help(const struct program_options *program)
{
    std::fputs(program->usage, stdout);
    std::printf("\nOptions:\n");
    print_rows(program->rows);
    print_rows(common_rows);
    std::printf("  --                       end the options: every later word is an argument\n");
    if (program->notes) {
        std::printf("\n");
        std::fputs(program->notes, stdout);
    }
    std::printf("\nThe manual: man %s\n", program->name);
}

int parse_options(int *argc, char **argv, const struct program_options *program, int *status)
{
    const char *myname = *argc > 0 && argv[0] ? argv[0] : program->name;
    help_wanted = 0;
    version_wanted = 0;
    int kept = 1;
    int options_ended = 0;
    for (int i = 1; i < *argc; i++) {
        char *word = argv[i];
        if (!options_ended && std::strcmp(word, "--") == 0) {
            options_ended = 1;
            continue;
        }
        if (options_ended || !is_option_word(program, word)) {
            argv[kept++] = word;
            continue;
        }
        const char *equals = std::strchr(word, '=');
        // Only the first '=' splits: "--name=a=b" has length 6 and the value "a=b", while
        // "--name=" gives an empty value.
        size_t length = equals && word[1] == '-' ? (size_t)(equals - word) : std::strlen(word);
        const struct option_row *row = find_row(program, word, length);
        if (!row)
            return refuse(myname, "unknown option", word, status);
        const char *value = nullptr;
        // The next word is taken unexamined, so "--name --help" stores "--help" as the value.
        if (row->value_name) {
            if (equals && word[1] == '-')
                value = equals + 1;
            else if (i + 1 < *argc)
                value = argv[++i];
            else
                return refuse(myname, "option needs a value:", word, status);
        } else if (equals && word[1] == '-') {
            return refuse(myname, "option takes no value:", word, status);
        }
        if (row->given)
            *row->given = 1;
        // The value points into the argument's own text, not to a copy.
        if (row->value)
            *row->value = value;
        if (help_wanted) {
            print_options_help(program);
            *status = 0;
            return 0;
        }
        if (version_wanted) {
            std::printf("%s %s\n", program->name, kerfa_version);
            *status = 0;
            return 0;
        }
    }
    *argc = kept;
    // For "prog --name X a", kept is 2: "a" moves to argv[1] and the null replaces the stale "X"
    // in argv[2].
    argv[kept] = nullptr;
    return 1;
}
