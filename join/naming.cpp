// The console dialogues that settle the output file's name: confirming a
// stored name, typing a new one, and an output file that exists already.
// Every answer comes from standard input, with standard output flushed first;
// a name that is a piece of the set being joined is never taken.
#include "join/mendra.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "format/stuff.h"
#include "join/piece_reader.h"
#include "platform/dos/rtl.h"

int entered = 0;
char namebuffer[256];

namespace {

// An answer is the first character of a line; the rest of the line is dropped.
int read_answer(void)
{
    int answer = console_getchar();
    int c = answer;
    while (c != '\n' && c != EOF)
        c = std::getchar();
    return answer;
}

// Asks until a legal name is typed and makes it outputname; 0 at the end of
// input or without memory. Whether the name may be created is the caller's.
int read_new_name(void)
{
    for (;;) {
        std::printf("Please enter a new name: ");
        std::fflush(stdout);
        if (!std::fgets(namebuffer, 255, stdin)) {
            std::printf("\n");
            return 0;
        }
        size_t length = std::strlen(namebuffer);
        if (length < 2)
            continue;
        if (namebuffer[length - 1] == '\n')
            namebuffer[length - 1] = 0;
        if (check_name(namebuffer)) {
            std::printf("Illegal name.\n");
            continue;
        }
        char *name = static_cast<char *>(std::malloc(std::strlen(namebuffer) + 1));
        if (!name) {
            std::printf("Out of memory\n");
            return 0;
        }
        std::strcpy(name, namebuffer);
        std::free(outputname);
        outputname = name;
        return 1;
    }
}

int file_exists(const char *name)
{
    FILE *file = fileopen(name, 0);
    if (!file)
        return 0;
    fileclose(file);
    return 1;
}

// The old file stays until the joined file takes its name: it must be a
// file, not a directory, in a directory where names may be changed.
int can_replace(const char *name)
{
    struct stat st;
    if (rtl_stat(name, &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    const char *leaf = name;
    for (const char *c = name; *c; c++)
        if (*c == '/')
            leaf = c + 1;
    std::string dir(name, (size_t)(leaf - name));
    return access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

} // namespace

int refuse_piece_name(void)
{
    if (!names_a_piece(outputname))
        return 0;
    std::printf(PIECE_OUTPUT_TEXT, outputname);
    return 1;
}

int name_ok(void)
{
    std::printf("About to create '%s', okay? (y/n)\n", outputname);
    int answer = read_answer();
    if (answer == EOF)
        return 0;
    if (answer == 'y' || answer == 'Y')
        return 1;
    return get_name();
}

int get_name(void)
{
    if (!read_new_name() || !duplicate_name())
        return 0;
    entered = 1;
    return 1;
}

// Every new name goes round the loop again, so it is checked like the first.
int duplicate_name(void)
{
    for (;;) {
        if (refuse_piece_name()) {
            if (!read_new_name())
                return 0;
            entered = 1;
            continue;
        }
        if (!file_exists(outputname))
            return 1;
        std::printf("Output file \"%s\" already exists.\n", outputname);
        std::printf("Do you want to replace it (y/n)?");
        int answer = read_answer();
        if (answer == EOF)
            return 0;
        if (answer == 'n' || answer == 'N') {
            if (!read_new_name())
                return 0;
            entered = 1;
        } else if (answer == 'y' || answer == 'Y') {
            if (can_replace(outputname)) {
                entered = 1;
                return 1;
            }
            std::printf("The file could not be deleted.\n");
        }
    }
}
