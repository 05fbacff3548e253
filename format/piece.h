// The bytes of a piece file: an IFF FORM of type "KRFA" holding the chunks
// INFO, NAME, BODY and CHKS in that order, every number 32-bit big-endian.
// Readers also know the end-marker chunk "EOF ", which no writer here makes.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>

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

// Offsets of the INFO fields within the INFO data.
enum info_field {
    INFO_TOTAL_SIZE = 0,
    INFO_PIECE_COUNT = 4,
    INFO_DATA_POSITION = 8,
    INFO_UNIT_NUMBER = 12,
    INFO_TIME_STAMP = 16,
    INFO_PROTECTION = 20,
    INFO_COMPRESSION = 24,
};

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
