// The settings table of the window shell: what one window program tells the
// shell about itself (texts, class and resource names, control ids, the
// patterns of the panes, the progress window's text and buttons, the work
// behind Accept and the file information under the size label). Each program
// defines one table, program_settings; the shell has no other knowledge of it.
#pragma once

#include <cstdint>

#include "platform/win/win16.h"

struct program_options;

// The file information shown under the size label: one record, kept by the
// program's file-information routine and read by paint_labels.
struct file_info_record {
    int regular;        // 1 when the path names a regular file
    int64_t size;       // the size in bytes to show
    int32_t chunk_size; // the chunk size the record was computed for; 0 when it holds nothing
    int64_t count;      // the piece count to show
};

// Ids of the main window's controls. The keyboard ring is ids 0 to
// ring_size - 1; a program without a chunk-size field sets chunk to -1.
struct shell_ids {
    int16_t in_name;
    int16_t chunk;
    int16_t in_list;
    int16_t out_name;
    int16_t out_list;
    int16_t accept;
    int16_t cancel;
};

struct shell_settings {
    const char *class_name;     // main window class, also the window titles
    const char *progress_class; // progress window class
    const char *caption;        // caption of every show_message box
    const char *menu_name;
    const char *about_name;     // About dialog template
    const char *left_heading;
    const char *right_heading;
    const char *size_label;
    const char *chunk_label;    // null without a chunk-size field
    struct shell_ids ids;
    int ring_size;
    const char *in_pattern;     // default pattern of the input pane
    const char *out_pattern;    // default pattern of the output pane
    const char *progress_text;
    // Asked when the window is closed (or the program quit) while the work
    // runs: Yes stops it and ends the program, No goes on.
    const char *stop_question;
    int16_t progress_accept_id;
    int16_t progress_cancel_id;
    // The work behind Accept, given the composed paths; its result is not used.
    void (*work)(const char *in_path, const char *out_path);
    // The file information for a composed input path, or null for none. It
    // may change the panes (the joiner proposes an output name).
    const struct file_info_record *(*get_info)(const char *path);
    // The program's own menu commands beyond Exit and About, or null. Runs
    // only while no work runs; it may start work with run_input_work.
    void (*menu_command)(unsigned int command);
};

// Defined by each window program.
extern const struct shell_settings program_settings;
// The program's --help text and options (format/options.h), also defined by
// each window program.
extern const struct program_options program_command_line;
