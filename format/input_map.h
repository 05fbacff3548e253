// An input file read through a small mapped window that slides forward with
// the reader, so the data goes from the page cache straight into the output
// without a copy in a buffer, while the program's memory stays that of one
// window. A file that shrinks under the map takes its pages away; reading
// them then fails like a read at the end of the file instead of killing the
// program.
#pragma once

#include <cstdint>

// The block a reader is meant to take at a time: small enough that the bytes
// it has just summed are still in the cache when they are written out. The
// most one view may hold: less than a block gathered from blocks of
// buffersize, and one more.
inline constexpr uint32_t MAP_BLOCK = 256 * 1024;
inline constexpr uint32_t MAP_VIEW = MAP_BLOCK + 32 * 1024;

struct input_map {
    int fd;
    uint64_t size;    // the bytes that may be mapped: the size the split was sized for
    uint32_t most;    // the largest view the reader asks for
    uint32_t reach;   // the bytes a window is mapped for, less the page below it
    uint8_t *window;  // null while nothing is mapped
    uint64_t start;   // file position of window[0]
    uint32_t length;  // bytes of the window
};

// The test seam of the plain-path tests: with KERFA_TEST_NO_MAP set, no file
// can be mapped, as on a file system without mappings.
inline constexpr char NO_MAP_SEAM[] = "KERFA_TEST_NO_MAP";

// Prepares a map of the first size bytes of the open file fd for a reader
// that takes run bytes at a stretch (a piece's data), in views of at most
// MAP_VIEW bytes. The window holds a run, within bounds, so a reader of small
// pieces keeps a small one. 1 when the file can be mapped, 0 when the caller
// must read it plainly.
int map_open(struct input_map *map, int fd, uint64_t size, uint32_t run);
// The bytes position .. position + count - 1 (count at most the map's most),
// in the window, which moves when it does not hold them all; earlier pointers
// are then void. Null when the window cannot be mapped.
const uint8_t *map_view(struct input_map *map, uint64_t position, uint32_t count);
// Adds the sum of count bytes of a view to *sum. 0, with *sum unchanged,
// when the file has been cut short beneath the view.
int map_sum(const uint8_t *bytes, uint32_t count, uint32_t *sum);
void map_close(struct input_map *map);
