// The joiner's file information: the piece named in the input pane is walked
// up to its INFO and NAME chunks, its set's total size and piece count are
// kept for the display, and the name stored in it is proposed as the output
// name. A path is read once however many notifications arrive for it.
#include <cstdlib>
#include <cstring>

#include "format/chunk_walk.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "join/piece_reader.h"
#include "platform/dos/rtl.h"
#include "platform/win/win16.h"
#include "win/join/join_engine.h"
#include "win/shell/shell.h"

namespace {

// What the walk of one piece finds.
struct piece_look {
    int info_met;
    int name_met;
    char *name;         // the stored name's last component, on the heap; null when none was read
    const char *report; // what to show once the file is closed; null for nothing
};

int on_info(struct walk *w, struct piece_look *look)
{
    look->info_met = 1;
    // The INFO reader keeps apart from the transfer buffer, which a running
    // join may be using while the user acts in the panes.
    struct piece_info info;
    int read = read_info(w, &info);
    if (read == INFO_TOO_SHORT)
        look->report = "Bad INFO chunk - too short\n";
    if (read != 1)
        return CHUNK_STOP;
    info_record.size = (int64_t)info.total_size;
    info_record.count = info.count;
    return CHUNK_NEXT;
}

int on_name(struct walk *w, struct piece_look *look)
{
    if (look->name_met)
        return CHUNK_NEXT;
    look->name_met = 1;
    switch (read_stored_name(w, &look->name)) {
    case STORED_NAME_TAKEN:
    case STORED_NAME_NONE:
        return CHUNK_NEXT;
    default:
        return CHUNK_STOP;
    }
}

int on_chunk(struct walk *w, void *context)
{
    struct piece_look *look = static_cast<struct piece_look *>(context);
    int verdict = CHUNK_NEXT;
    if (same_id(w->id, ID_INFO) && !look->info_met)
        verdict = on_info(w, look);
    else if (same_id(w->id, ID_NAME))
        verdict = on_name(w, look);
    if (verdict == CHUNK_NEXT && look->info_met && look->name_met)
        return CHUNK_STOP;
    return verdict;
}

// Proposes the last component of a stored name as the output name, when
// out_name can hold it whole.
void propose_name(const char *leaf)
{
    if (std::strlen(leaf) >= sizeof out_name)
        return;
    std::strcpy(out_name, leaf);
    SendMessage(controls[program_settings.ids.out_name], WM_SETTEXT, 0, (const void *)out_name);
}

} // namespace

const struct file_info_record *get_piece_info(const char *path)
{
    if (std::strpbrk(path, "*?")) {
        info_record = {};
        info_name[0] = 0;
        return nullptr;
    }
    if (std::strcmp(path, info_name) == 0)
        return &info_record;
    std::strcpy(info_name, path);
    info_record = {};

    struct stat st;
    if (rtl_stat(path, &st) != 0) {
        info_name[0] = 0;
        return nullptr;
    }
    if (!S_ISREG(st.st_mode))
        return &info_record;
    info_record.regular = 1;

    // The reports wait until the file is closed: a message box lets other
    // notifications through, and with them another check.
    struct piece_look look = {};
    struct byte_source input;
    if (!source_open(&input, path)) {
        show_message("Could not open file '%s' for input\n", path);
    } else {
        if (walk_chunks(&input, on_chunk, &look) == WALK_NOT_PIECE)
            look.report = "Not a kerfa file.\n";
        source_close(&input);
        if (look.report)
            show_message(look.report);
    }
    if (look.name) {
        propose_name(look.name);
        std::free(look.name);
    }
    return &info_record;
}
