// The texts painted into the main window's client area: the column headings,
// the labels of the fields and the two values of the file information. They
// are drawn in the context's default font at places measured in the fixed
// font's units.
#include <cstdio>
#include <cstring>

#include "win/shell/layout.h"
#include "win/shell/shell.h"

namespace {

void draw(HDC hdc, enum label_role role, const char *text)
{
    struct point16 at = label_point(role, unit_width(), unit_height());
    TextOut(hdc, at.x, at.y, text, (int)std::strlen(text));
}

} // namespace

void paint_labels(HDC hdc)
{
    SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
    draw(hdc, LABEL_LEFT_HEADING, program_settings.left_heading);
    draw(hdc, LABEL_RIGHT_HEADING, program_settings.right_heading);
    draw(hdc, LABEL_DIRECTORY, "Directory is: ");
    draw(hdc, LABEL_FILE_NAME, "File name: ");
    if (program_settings.chunk_label)
        draw(hdc, LABEL_CHUNK, program_settings.chunk_label);
    draw(hdc, LABEL_SIZE, program_settings.size_label);
    draw(hdc, LABEL_COUNT, "Chunk count :");
    if (!file_info) {
        draw(hdc, LABEL_SIZE_VALUE, "-------");
        draw(hdc, LABEL_COUNT_VALUE, "-------");
        return;
    }
    char value[24];
    std::snprintf(value, sizeof value, "%lld", (long long)file_info->size);
    draw(hdc, LABEL_SIZE_VALUE, value);
    std::snprintf(value, sizeof value, "%lld", (long long)file_info->count);
    draw(hdc, LABEL_COUNT_VALUE, value);
}
