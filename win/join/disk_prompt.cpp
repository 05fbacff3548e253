// The window joiner's disk prompt: a question box that asks for the disk
// holding a missing piece, OK to look again and Cancel to give up. It stands
// in for the console prompt of the support module.
#include <cstdarg>

#include "format/stuff.h"
#include "platform/win/win16.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

int question_box(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = message_box(MB_OKCANCEL | MB_ICONQUESTION, format, args);
    va_end(args);
    // No window with the focus, no box: the question counts as cancelled.
    return answer ? answer : IDCANCEL;
}

// Answers IDOK to look for the piece again, IDCANCEL to give up; the flag
// is the support module's and means nothing here.
int user_pause(int, const char *name)
{
    int answer = question_box("Please insert disk containing\nthe file \"%s\"\n", name);
    flush_messages();
    return answer;
}
