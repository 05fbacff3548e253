// The window splitter's own routines around the shell: the split engine
// behind Accept (the one split core run with the window's reports, disk
// prompt, progress and cancel), and the file information of the input pane
// (the size of the chosen file and the pieces a split of it would write).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/shell/settings.h"
#include "win/shell/shell.h"

// Splits input_path into the pieces of output_base (its extension removed)
// of at most chunk_size bytes each. 1 when the piece loop ran to its end or was cancelled, 0
// when it stopped on a failure; failures before the loop end the program.
int doit(const char *input_path, const char *output_base, int32_t chunk_size);

// File > Recovery files...: its command, the box's procedure and its field.
inline constexpr WPARAM IDM_RECOVERY = 5;
inline constexpr int RECOVERY_FIELD = 10;
BOOL PASCAL RECOVERYBOX(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

// The pieces a split of size bytes writes with pieces of at most chunk_size
// bytes and an input name of name_length characters; 0 when none fits or
// more than 32 bits would count them.
int64_t count_chunks(int64_t size, int32_t chunk_size, size_t name_length);
// The file information of a composed input path, or null for none.
const struct file_info_record *get_file_info(const char *path);
