// The layout of a piece file, written and read: the header from "FORM" to the
// BODY length, the CHKS chunk after the data, the fields of the INFO chunk,
// the stored name of the NAME chunk and its last component, and the names of
// a set's pieces. Nothing outside this file knows where a field stands.
#include "format/piece.h"

#include <cstdio>
#include <cstdlib>

#include "format/chunk_walk.h"
#include "format/stuff.h"

namespace {

uint8_t *put_id(uint8_t *p, const char *id)
{
    std::memcpy(p, id, 4);
    return p + 4;
}

uint8_t *put_number(uint8_t *p, uint32_t value)
{
    putlong(p, value);
    return p + 4;
}


// A control character anywhere in a stored name, the directory part
// included, marks a name no one typed: a damaged piece, or one made to put
// terminal controls on the user's screen. Bytes from 128 on are UTF-8.
int holds_control(const char *name)
{
    for (const char *c = name; *c; c++)
        if ((unsigned char)*c < 32 || *c == 127)
            return 1;
    return 0;
}

} // namespace

uint8_t *put_chunk_header(uint8_t *p, const char *id, uint32_t length)
{
    return put_number(put_id(p, id), length);
}

void put_wide(uint8_t *p, uint64_t value)
{
    putlong(p, (uint32_t)(value >> 32));
    putlong(p + 4, (uint32_t)value);
}

uint64_t get_wide(const uint8_t *p)
{
    return (uint64_t)getlong(p) << 32 | getlong(p + 4);
}

int piece_name(char *out, size_t room, const char *base, uint32_t number)
{
    int length = std::snprintf(out, room, "%s.%03lu", base, (unsigned long)number);
    return length >= 0 && (size_t)length < room;
}

uint32_t header_length(uint32_t name_length, int wide)
{
    return HEADER_FIXED + (wide ? INFO_WIDE_EXTRA : 0) + name_length + (name_length & 1);
}

int64_t piece_data_size(int64_t piece_size, size_t name_length, int wide)
{
    int64_t even = piece_size & ~(int64_t)1;
    return even - (int64_t)PIECE_OVERHEAD - (wide ? (int64_t)INFO_WIDE_EXTRA : 0) - (int64_t)name_length -
           (int64_t)(name_length & 1);
}

uint32_t piece_count(uint64_t total_size, uint32_t data)
{
    if (data == 0)
        return 0;
    uint64_t count = total_size / data + (total_size % data != 0);
    return count > UINT32_MAX ? 0 : (uint32_t)count;
}

uint32_t compose_header(uint8_t *out, const struct piece_info *info, const char *name, uint32_t name_length,
                        uint32_t data_length, uint32_t after_chks)
{
    int wide = info->version >= INFO_VERSION_WIDE;
    uint32_t length = header_length(name_length, wide);
    uint32_t info_length = wide ? INFO_WIDE_LENGTH : INFO_LENGTH;
    // The FORM length of every writer: the header after the length field and
    // the data, less the 4 + pB that the walk of every reader expects.
    uint8_t *p = put_chunk_header(out, ID_FORM, length + data_length + after_chks);
    p = put_id(p, ID_KRFA);
    p = put_chunk_header(p, ID_INFO, info_length);
    putlong(p + INFO_TOTAL_SIZE, wide ? 0 : (uint32_t)info->total_size);
    putlong(p + INFO_PIECE_COUNT, info->count);
    putlong(p + INFO_DATA_POSITION, wide ? 0 : (uint32_t)info->data_position);
    putlong(p + INFO_UNIT_NUMBER, info->unit);
    putlong(p + INFO_TIME_STAMP, info->time_stamp);
    putlong(p + INFO_PROTECTION, info->bits);
    putlong(p + INFO_COMPRESSION, info->compression);
    if (wide) {
        putlong(p + INFO_VERSION, INFO_VERSION_WIDE);
        put_wide(p + INFO_WIDE_TOTAL_SIZE, info->total_size);
        put_wide(p + INFO_WIDE_DATA_POSITION, info->data_position);
    }
    p = put_chunk_header(p + info_length, ID_NAME, name_length);
    std::memcpy(p, name, name_length);
    p += name_length;
    if (name_length & 1)
        *p++ = 0;
    put_chunk_header(p, ID_BODY, data_length);
    return length;
}

uint32_t compose_tailer(uint8_t *out, uint32_t checksum, int odd)
{
    uint8_t *p = out;
    if (odd)
        *p++ = 0;
    p = put_chunk_header(p, ID_CHKS, CHKS_LENGTH);
    put_number(p, checksum);
    return TAILER_LENGTH + (odd ? 1 : 0);
}

uint32_t compose_end_marker(uint8_t *out)
{
    put_number(put_chunk_header(out, ID_EOF, 4), 1);
    return END_MARKER_LENGTH;
}

int read_info(struct walk *w, struct piece_info *info)
{
    if (w->length < INFO_LENGTH)
        return INFO_TOO_SHORT;
    uint8_t data[INFO_WIDE_LENGTH];
    uint32_t length = w->length < INFO_WIDE_LENGTH ? w->length : INFO_WIDE_LENGTH;
    if (chunk_read(w, data, length) != length)
        return 0;
    info->total_size = getlong(data + INFO_TOTAL_SIZE);
    info->count = getlong(data + INFO_PIECE_COUNT);
    info->data_position = getlong(data + INFO_DATA_POSITION);
    info->unit = getlong(data + INFO_UNIT_NUMBER);
    info->time_stamp = getlong(data + INFO_TIME_STAMP);
    info->bits = getlong(data + INFO_PROTECTION);
    info->compression = getlong(data + INFO_COMPRESSION);
    // A writer of the seven fields may pad its INFO with anything: only the
    // whole version 1 counts as one.
    info->version = 0;
    uint32_t version = length == INFO_WIDE_LENGTH ? getlong(data + INFO_VERSION) : 0;
    if (version >= INFO_VERSION_WIDE && version <= INFO_VERSION_MOST) {
        info->version = version;
        info->total_size = get_wide(data + INFO_WIDE_TOTAL_SIZE);
        info->data_position = get_wide(data + INFO_WIDE_DATA_POSITION);
    }
    return 1;
}

int stored_name_from(const uint8_t *bytes, uint32_t length, char **leaf)
{
    *leaf = nullptr;
    if (length > NAME_LIMIT)
        return STORED_NAME_NONE;
    char *name = static_cast<char *>(std::malloc(length + 1));
    if (!name)
        return STORED_NAME_NO_MEMORY;
    std::memcpy(name, bytes, length);
    name[length] = 0;
    const char *last = stored_leaf(name);
    // "." and ".." name the directory itself or the one above, never a file.
    if (!*last || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0 || holds_control(name)) {
        std::free(name);
        return STORED_NAME_NONE;
    }
    std::memmove(name, last, std::strlen(last) + 1);
    *leaf = name;
    return STORED_NAME_TAKEN;
}

int read_stored_name(struct walk *w, char **leaf)
{
    *leaf = nullptr;
    if (w->length > NAME_LIMIT)
        return STORED_NAME_NONE;
    uint8_t bytes[NAME_LIMIT];
    // A name the end of the file cuts short is some other name.
    if (chunk_read(w, bytes, w->length) != w->length)
        return STORED_NAME_FAILED;
    return stored_name_from(bytes, w->length, leaf);
}

const char *path_leaf(const char *path, const char *separators)
{
    const char *leaf = path;
    for (const char *c = path; *c; c++)
        if (std::strchr(separators, *c))
            leaf = c + 1;
    return leaf;
}
