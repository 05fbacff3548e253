// The piece format in one place: the bytes of a piece file (an IFF FORM of
// type "KRFA" holding INFO, NAME, BODY and CHKS in that order, every number
// 32-bit big-endian), the names of a set's pieces, the writer of a piece's
// header and CHKS chunk, the readers of its INFO and NAME chunks and the rule
// that finds the last component of a stored name. Every program writes and
// reads the layout through this module; how the chunks are walked is
// chunk_walk.h's, how the data moves is the programs'.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

struct walk;

inline constexpr char ID_FORM[] = "FORM";
inline constexpr char ID_KRFA[] = "KRFA";
inline constexpr char ID_INFO[] = "INFO";
inline constexpr char ID_NAME[] = "NAME";
inline constexpr char ID_BODY[] = "BODY";
inline constexpr char ID_CHKS[] = "CHKS";
inline constexpr char ID_EOF[] = "EOF ";

// Bytes of a piece besides its name, pads and data: the header's 64 and the
// CHKS chunk's 12.
inline constexpr uint32_t PIECE_OVERHEAD = 76;
inline constexpr uint32_t HEADER_FIXED = 64;
inline constexpr uint32_t INFO_LENGTH = 28;
inline constexpr uint32_t CHKS_LENGTH = 4;
// The CHKS chunk: its id, its length and the sum.
inline constexpr uint32_t TAILER_LENGTH = 12;

// Offsets of the INFO fields within the INFO data. The first seven are every
// reader's; a set that needs more (a total size or data position of 4 GiB or
// more, or one not known in advance) carries a longer INFO chunk, whose
// further fields the readers that know only seven skip. Its version word
// says which fields follow it, so that a later version adds its own behind
// these the same way.
enum info_field {
    INFO_TOTAL_SIZE = 0,
    INFO_PIECE_COUNT = 4,
    INFO_DATA_POSITION = 8,
    INFO_UNIT_NUMBER = 12,
    INFO_TIME_STAMP = 16,
    INFO_PROTECTION = 20,
    INFO_COMPRESSION = 24,
    INFO_VERSION = 28,             // 1: the two 64-bit fields below follow
    INFO_WIDE_TOTAL_SIZE = 32,     // high word first, 0 when not known
    INFO_WIDE_DATA_POSITION = 40,  // high word first
};
// The INFO data of version 1, and what it adds to a piece.
inline constexpr uint32_t INFO_WIDE_LENGTH = 48;
inline constexpr uint32_t INFO_WIDE_EXTRA = INFO_WIDE_LENGTH - INFO_LENGTH;
inline constexpr uint32_t INFO_VERSION_WIDE = 1;
// A version word beyond this is no version of this layout but the bytes of
// some other writer, or of a damaged piece.
inline constexpr uint32_t INFO_VERSION_MOST = 255;

// What an INFO chunk says, its fields as the readers use them.
struct piece_info {
    uint64_t total_size;    // 0: not given
    uint32_t count;         // 0: not given, an end marker ends the set
    uint64_t data_position;
    uint32_t unit;
    uint32_t time_stamp;    // seconds since 1970, the source's modification time
    uint32_t bits;          // protection bits: 4 denies writing, 8 reading
    uint32_t compression;   // 0: the data is stored as it is
    // 0: the seven fields alone. INFO_VERSION_WIDE: the sizes are the 64-bit
    // fields, and the 32-bit total size and data position hold 0 ("not
    // given"), which every reader that knows only those takes as unknown.
    uint32_t version;
};

// Non-zero when a set of size bytes needs the longer INFO: its size or
// a data position does not fit 32 bits.
inline int needs_wide_info(uint64_t size)
{
    return size > UINT32_MAX;
}

// Room for the suffix a piece name adds: a point, up to ten digits, the zero.
inline constexpr uint32_t PIECE_SUFFIX_ROOM = 12;

// The name of piece number (the unit number + 1) of the set base: base.001,
// base.002, ... base.999, base.1000 (at least three digits, zero-filled), the
// "%s.%03.03ld" of every writer and reader. 0 when it does not fit in room.
int piece_name(char *out, size_t room, const char *base, uint32_t number);

// Non-zero when the name of piece number of base would be longer than a file
// name may be in the directory it goes to (the host's name length for that
// directory, or NAME_MAX when the directory cannot tell): the limit in bytes,
// for the message below. 0 when it fits.
long piece_name_too_long(const char *base, uint32_t number);
// The message for it, with base, the piece number and the limit.
#define PIECE_NAME_TOO_LONG_TEXT "The piece name \"%s.%03lu\" would be longer than the %ld bytes a file name may have.\n"

inline int same_id(const uint8_t *bytes, const char *id)
{
    return std::memcmp(bytes, id, 4) == 0;
}

// The building blocks of every FORM this system writes, pieces and recovery
// files alike: a chunk's id and length (its data follows; the answer points
// there), and a 64-bit number as two big-endian words, the high one first.
uint8_t *put_chunk_header(uint8_t *p, const char *id, uint32_t length);
void put_wide(uint8_t *p, uint64_t value);
uint64_t get_wide(const uint8_t *p);

// ---- Writing ----------------------------------------------------------------

// The header of a piece whose stored name is name_length bytes long: from
// "FORM" up to and including the BODY length, 64 + L + pL bytes, and 20 more
// with the longer INFO (wide non-zero).
uint32_t header_length(uint32_t name_length, int wide);

// D, the data bytes of every piece but the last of a set cut into pieces of
// at most piece_size bytes with a stored name of name_length bytes: the size
// with its lowest bit cleared, less the header and CHKS bytes. Below 1 means
// too small.
int64_t piece_data_size(int64_t piece_size, size_t name_length, int wide);

// The pieces of a set of total_size bytes, data bytes each; 0 for an empty
// set or a count beyond 32 bits.
uint32_t piece_count(uint64_t total_size, uint32_t data);

// Composes the header of one piece into out (room for header_length bytes):
// the fields of info (the longer INFO when its version says so), the stored
// name and the length of the data that follows; after_chks is the bytes of
// the chunks that follow the CHKS chunk (the end marker), counted in the
// FORM length so that every reader's walk reaches them. Answers the header's
// length.
uint32_t compose_header(uint8_t *out, const struct piece_info *info, const char *name, uint32_t name_length,
                        uint32_t data_length, uint32_t after_chks);

// Composes what follows a piece's data into out (room for 1 + TAILER_LENGTH
// bytes): the zero pad byte when the data length is odd, then the CHKS
// chunk. Answers its length.
uint32_t compose_tailer(uint8_t *out, uint32_t checksum, int odd);

// The end marker that closes an open-ended set (a piece count of 0) in its
// last piece, after the CHKS chunk: "EOF ", 4 and the value 1. Composed into
// out (room for END_MARKER_LENGTH bytes); answers its length.
inline constexpr uint32_t END_MARKER_LENGTH = 12;
uint32_t compose_end_marker(uint8_t *out);

// ---- Reading ----------------------------------------------------------------

// Reads the current chunk of the walk as INFO: its fields into *info, the
// sizes from the 64-bit fields where the chunk carries them. 1 on success;
// INFO_TOO_SHORT when the chunk is shorter than the seven fields (nothing
// read); 0 when the piece ended inside it (the walk's fault says so).
enum { INFO_TOO_SHORT = 2 };
int read_info(struct walk *w, struct piece_info *info);

// The longest NAME chunk taken as a name.
inline constexpr uint32_t NAME_LIMIT = 4096;

// What read_stored_name answers.
enum stored_name_result {
    STORED_NAME_FAILED = 0,    // the piece ended inside the chunk (the walk's fault says so)
    STORED_NAME_TAKEN = 1,     // *leaf holds the name's last component, on the heap
    STORED_NAME_NONE = 2,      // no usable name: longer than NAME_LIMIT, nothing behind the last
                               // separator, "." or "..", or a control character in it
    STORED_NAME_NO_MEMORY = 3, // no memory for it
};

// Reads the current chunk of the walk as NAME and keeps its last component
// (stored_leaf). The caller frees *leaf.
int read_stored_name(struct walk *w, char **leaf);
// The same for the length bytes of a NAME chunk already read (length may
// exceed NAME_LIMIT, of which only the first NAME_LIMIT bytes are held).
int stored_name_from(const uint8_t *bytes, uint32_t length, char **leaf);

// The last component of a path: the text behind its last character that is
// one of separators, the whole path when it holds none. Empty when the path
// ends in a separator.
const char *path_leaf(const char *path, const char *separators);

// The separators of a stored name, whichever system wrote it: a DOS drive and
// directories, an Amiga volume, a Unix path.
inline constexpr char STORED_SEPARATORS[] = ":/\\";
// The last component of a stored name; empty when the name ends in a
// separator, and such a name names no file.
inline const char *stored_leaf(const char *name)
{
    return path_leaf(name, STORED_SEPARATORS);
}
