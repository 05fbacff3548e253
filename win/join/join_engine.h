// The window joiner's work behind Accept and its part of the main window: the
// join engine (join_file on the shared join run), its question boxes, and the
// check of the piece chosen in the input
// pane. The window itself is the shell's; this is what the joiner adds to it.
#pragma once

#include <cstdint>

#include "platform/win/win16.h"

// Joins the set of which piece names one piece (the pieces are its path
// without the extension, .001, .002, ...) into destination. Every failure is
// reported through show_message; the window stays.
void join_file(const char *piece, const char *destination);

// What a join and a test of the set of piece begin with: the transfer
// buffer from the local heap, Cancel cleared, and the set's base path (the
// piece's path without its extension), which is answered; null without
// memory (reported). The caller frees the buffer.
const char *start_set_work(const char *piece);

// The window joiner's settings for the join run, which its test borrows.
extern const struct join_ui window_ui;

// The joiner's own menu command: Test set.
inline constexpr WPARAM IDM_TEST_SET = 5;
// File > Keep Time Stamp, a choice with a check mark.
inline constexpr WPARAM IDM_KEEP_TIME = 6;
void joiner_menu_command(unsigned int command);

// Tests the set of which piece names one piece, as join_file would join it,
// writing nothing; the result box lists the problems and the SHA-256 of the
// data. The second path is not used.
void test_file(const char *piece, const char *unused);

// A question with OK and Cancel, printf-style, owned by the focus window;
// answers IDOK or IDCANCEL (IDCANCEL at once when no window has the focus).
int question_box(const char *format, ...);
// A question with Yes and No, the same way; IDNO at once when no window has
// the focus.
int yes_no_box(const char *format, ...);

// The joiner's file information for a composed input path (at most
// PATH_ROOM - 1 characters): the total size and piece count stored in the
// piece it names, or null when it names no file. Proposes the name stored in
// the piece as the output name.
const struct file_info_record *get_piece_info(const char *path);
