// The layout arithmetic of the shell's windows, and the scaling of the
// progress totals. Each layout helper truncates to 16 bits as the 16-bit code
// did, so that a product overflows, and a division truncates, exactly where
// theirs did.
#include "win/shell/layout.h"

namespace {

// k·u
int16_t times(int16_t k, int16_t u)
{
    return (int16_t)(k * u);
}

// (k·u)/d
int16_t part(int16_t k, int16_t u, int16_t d)
{
    // The product comes first, so fractions of a unit survive: 87 half-units of width 8 are 696 /
    // 2 = 348, where 87 / 2 * 8 would give 344.
    return (int16_t)(times(k, u) / d);
}

int16_t sum(int16_t a, int16_t b)
{
    return (int16_t)(a + b);
}

// One and a half rows kept for the column headings; the other vertical places of the main window
// count from here.
int16_t y0_of(int16_t ch)
{
    return part(3, ch, 2);
}

} // namespace

struct place control_place(enum control_role role, int16_t cw, int16_t ch, int16_t vscroll)
{
    int16_t y0 = y0_of(ch);
    int16_t list_width = sum(times(13, cw), vscroll);
    int16_t right_column = sum(times(22, cw), times(15, cw));
    // Half a row rounded up: a ch of 15 adds 8, where part(1, ch, 2) would add 7.
    int16_t field_top = sum(y0, (int16_t)(ch - ch / 2));
    int16_t button_top = sum(y0, times(19, ch));
    int16_t dir_top = sum(y0, part(13, ch, 2));
    switch (role) {
    case ROLE_IN_LIST: return {cw, sum(y0, times(8, ch)), list_width, times(10, ch)};
    case ROLE_IN_NAME: return {times(12, cw), field_top, times(20, cw), part(3, ch, 2)};
    case ROLE_OUT_LIST: return {right_column, sum(y0, times(8, ch)), list_width, times(10, ch)};
    case ROLE_OUT_NAME: return {sum(times(22, cw), times(12, cw)), field_top, times(20, cw), part(3, ch, 2)};
    case ROLE_CHUNK: return {times(12, cw), sum(y0, part(5, ch, 2)), times(20, cw), part(3, ch, 2)};
    case ROLE_ACCEPT: return {cw, button_top, times(9, cw), part(7, ch, 4)};
    case ROLE_CANCEL: return {part(87, cw, 2), button_top, times(9, cw), part(7, ch, 4)};
    case ROLE_OUT_DIR: return {right_column, dir_top, times(20, cw), ch};
    case ROLE_IN_DIR: return {times(15, cw), dir_top, times(20, cw), ch};
    // ROLE_COUNT is the number of roles, not a control, and gets the empty place below.
    case ROLE_COUNT: break;
    }
    return {0, 0, 0, 0};
}

struct point16 label_point(enum label_role role, int16_t cw, int16_t ch)
{
    int16_t y0 = y0_of(ch);
    switch (role) {
    case LABEL_LEFT_HEADING: return {times(12, cw), (int16_t)(ch / 2)};
    case LABEL_RIGHT_HEADING: return {times(34, cw), (int16_t)(ch / 2)};
    case LABEL_DIRECTORY: return {cw, sum(y0, part(13, ch, 2))};
    // A quarter row below the top of the field beside it, as LABEL_CHUNK is: with ch 16 the field
    // starts at y0 + 8 and this text at y0 + 12.
    case LABEL_FILE_NAME: return {cw, sum(y0, part(3, ch, 4))};
    case LABEL_CHUNK: return {cw, sum(y0, part(11, ch, 4))};
    case LABEL_SIZE: return {cw, sum(y0, part(9, ch, 2))};
    case LABEL_COUNT: return {cw, sum(y0, part(11, ch, 2))};
    case LABEL_SIZE_VALUE: return {times(15, cw), sum(y0, part(9, ch, 2))};
    case LABEL_COUNT_VALUE: return {times(15, cw), sum(y0, part(11, ch, 2))};
    case LABEL_ROLE_COUNT: break;
    }
    return {0, 0};
}

struct point16 main_window_size(int16_t cw, int16_t ch)
{
    return {times(60, cw), sum(y0_of(ch), times(25, ch))};
}

struct place info_area(int16_t cw, int16_t ch)
{
    // Must cover LABEL_SIZE_VALUE and LABEL_COUNT_VALUE: it starts one unit left of them, at the
    // size's row, and is two rows high. Move them together.
    return {times(14, cw), sum(y0_of(ch), part(9, ch, 2)), times(15, cw), times(2, ch)};
}

struct place progress_place(int16_t w, int16_t h, int16_t cw, int16_t ch)
{
    int16_t width = times(25, cw);
    int16_t height = times(8, ch);
    // A main window smaller than this one gives a negative offset, so the overhang is shared by
    // both sides.
    return {(int16_t)((int16_t)(w - width) / 2), (int16_t)((int16_t)(h - height) / 2), width, height};
}

struct place progress_button(int cancel, int16_t cw, int16_t ch)
{
    int16_t x = cancel ? part(59, cw, 4) : cw;
    return {x, part(11, ch, 2), times(9, cw), part(7, ch, 4)};
}

struct place progress_bar(int16_t w, int16_t h, int16_t cw, int16_t ch)
{
    int16_t bw = (int16_t)(w - times(2, cw));
    int16_t bh = part(3, ch, 2);
    return {(int16_t)((int16_t)(w - bw) / 2), (int16_t)((int16_t)(h - bh) / 2), bw, bh};
}

int16_t bar_extent(int percent, int16_t width)
{
    // Even a width of 400 at 100 percent makes 40000, beyond a signed 16-bit product.
    return (int16_t)(((int32_t)percent * width) / 100);
}

void scale_progress(uint32_t *done, uint32_t *total)
{
    // done is scaled first, while total still holds its old value: 200000 of 400000 becomes 16383
    // of 32767. That product, about 6.5 billion, needs the 64 bits.
    if (*total > PROGRESS_SCALE) {
        *done = (uint32_t)((uint64_t)*done * PROGRESS_SCALE / *total);
        *total = PROGRESS_SCALE;
    }
}
