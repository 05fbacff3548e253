// The window joiner's question boxes: OK and Cancel for the disk that holds
// a missing piece, Yes and No for replacing an existing output. A question
// that no window with the focus can show counts as the cautious answer.
#include <cstdarg>

#include "platform/win/win16.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

int question_box(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = message_box(MB_OKCANCEL | MB_ICONQUESTION, format, args);
    va_end(args);
    return answer ? answer : IDCANCEL;
}

int yes_no_box(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int answer = message_box(MB_YESNO | MB_ICONQUESTION, format, args);
    va_end(args);
    return answer ? answer : IDNO;
}
