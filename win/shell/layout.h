// The fixed-font layout of the main window and the progress window: every
// position and size as multiples of the layout units cw and ch (the average
// width and the height of the system fixed font), in signed 16-bit
// arithmetic, each product formed before its division; and the progress
// totals brought into the 16 bits of the progress window's messages. Pure
// arithmetic: the windows that use it are created elsewhere.
#pragma once

#include <cstdint>

struct place {
    int16_t x, y, width, height;
};

// The main window's child controls, in the order of their creation.
enum control_role {
    ROLE_IN_LIST,
    ROLE_IN_NAME,
    ROLE_OUT_LIST,
    ROLE_OUT_NAME,
    ROLE_CHUNK,
    ROLE_ACCEPT,
    ROLE_CANCEL,
    ROLE_OUT_DIR,
    ROLE_IN_DIR,
    ROLE_COUNT
};

// The painted texts of the main window.
enum label_role {
    LABEL_LEFT_HEADING,
    LABEL_RIGHT_HEADING,
    LABEL_DIRECTORY,
    LABEL_FILE_NAME,
    LABEL_CHUNK,
    LABEL_SIZE,
    LABEL_COUNT,
    LABEL_SIZE_VALUE,
    LABEL_COUNT_VALUE,
    LABEL_ROLE_COUNT
};

struct point16 {
    int16_t x, y;
};

// vscroll is the system metric SM_CXVSCROLL.
struct place control_place(enum control_role role, int16_t cw, int16_t ch, int16_t vscroll);
struct point16 label_point(enum label_role role, int16_t cw, int16_t ch);
// The main window's outer width and height.
struct point16 main_window_size(int16_t cw, int16_t ch);
// The area of the two information values.
struct place info_area(int16_t cw, int16_t ch);

// The progress window, centred in a main window of outer size w x h.
struct place progress_place(int16_t w, int16_t h, int16_t cw, int16_t ch);
// The progress window's Accept (cancel 0) and Cancel (cancel 1) buttons.
struct place progress_button(int cancel, int16_t cw, int16_t ch);
// The progress bar in a client area of w x h.
struct place progress_bar(int16_t w, int16_t h, int16_t cw, int16_t ch);
// How far percent of a bar of width reaches, formed in 32 bits.
int16_t bar_extent(int percent, int16_t width);

// The largest total the progress window is sent: its wParam has 16 bits.
inline constexpr uint32_t PROGRESS_SCALE = 32767;
// Brings done of total into those 16 bits: a total beyond PROGRESS_SCALE is
// scaled down to it together with done, so the bar keeps moving evenly
// instead of wrapping.
void scale_progress(uint32_t *done, uint32_t *total);
