// The console side of the support module: reading standard input with the
// prompt flushed first, and the disk-change prompt of the command-line programs.
#include "format/stuff.h"

#include <cstdarg>

void console_report(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

namespace {

// Where the answers come from: standard input, or the terminal.
FILE *answers = nullptr;

} // namespace

int console_getchar(void)
{
    std::fflush(stdout);
    return std::getc(answers ? answers : stdin);
}

int console_answers_from_terminal(void)
{
    answers = std::fopen("/dev/tty", "r");
    return answers != nullptr;
}

int user_pause(int writing, const char *name)
{
    if (writing)
        std::printf("Please insert disk to write '%s' on.\n", name);
    else
        std::printf("Please insert disk to read '%s' from.\n", name);
    std::printf("Press <return> to continue, or <A><return> to abort.\n");
    int abort = 0;
    for (;;) {
        int c = console_getchar();
        if (c == EOF)
            return 1;
        if (c == '\n')
            return abort;
        if (c == 'a' || c == 'A')
            abort = 1;
    }
}
