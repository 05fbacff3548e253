// The joiner's file information: the piece named in the input pane is walked
// up to its INFO and NAME chunks, its set's total size and piece count are
// kept for the display, and the name stored in it is proposed as the output
// name. A path is read once however many notifications arrive for it.
#include <cstdlib>
#include <cstring>
#include <strings.h>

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
    char *name;         // the stored name, on the heap; null when none was read
    const char *report; // what to show once the file is closed; null for nothing
};

// The INFO data, read apart from the transfer buffer, which a running join
// may be using while the user acts in the panes.
uint8_t info_data[INFO_LENGTH];

int on_info(struct walk *w, struct piece_look *look)
{
    look->info_met = 1;
    if (w->length < INFO_LENGTH) {
        look->report = "Bad INFO chunk - too short\n";
        return CHUNK_STOP;
    }
    if (chunk_read(w, info_data, INFO_LENGTH) != INFO_LENGTH)
        return CHUNK_STOP;
    info_record.size = getlong(info_data + INFO_TOTAL_SIZE);
    info_record.count = (int32_t)getlong(info_data + INFO_PIECE_COUNT);
    return CHUNK_NEXT;
}

int on_name(struct walk *w, struct piece_look *look)
{
    if (look->name_met)
        return CHUNK_NEXT;
    look->name_met = 1;
    // A name longer than any path is no name to propose.
    if (w->length > NAME_LIMIT)
        return CHUNK_NEXT;
    look->name = static_cast<char *>(std::malloc(w->length + 1));
    if (!look->name)
        return CHUNK_STOP;
    // A name the end of the file cuts short is some other name.
    if (chunk_read(w, look->name, w->length) != w->length) {
        std::free(look->name);
        look->name = nullptr;
        return CHUNK_STOP;
    }
    look->name[w->length] = 0;
    return CHUNK_NEXT;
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

// Proposes the part of a stored name behind its last ':', '\' or '/' as the
// output name, when there is such a part, out_name can hold it whole and the
// name holds no control character.
void propose_name(const char *name)
{
    const char *last = name;
    for (const char *c = name; *c; c++) {
        // A control character would make a file of a name no one typed;
        // bytes from 128 on stay, host names are UTF-8.
        if ((unsigned char)*c < 32 || *c == 127)
            return;
        if (*c == ':' || *c == '\\' || *c == '/')
            last = c + 1;
    }
    size_t length = std::strlen(last);
    if (length == 0 || length >= sizeof out_name)
        return;
    std::strcpy(out_name, last);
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
    if (strcasecmp(path, info_name) == 0)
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
