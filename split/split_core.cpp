// The split core: one input read once, strictly forward, into numbered pieces,
// each opened, filled and closed before the next is named. Every write is
// checked, and a piece is never opened over the input itself.
#include "split/split_core.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "format/piece.h"
#include "format/stuff.h"
#include "platform/dos/rtl.h"

const struct split_ui *split_ui = nullptr;

const char *filename = nullptr;
char *destname = nullptr;
int32_t chunksize = 0;
int pause_each = 0;
char *outname = nullptr;
struct stat st;
struct split_totals fh;

int64_t FindFileSize(const char *name)
{
    if (rtl_stat(name, &st) != 0)
        return -1;
    if (S_ISDIR(st.st_mode))
        return -2;
    if (!(st.st_mode & S_IRUSR))
        return -3;
    // A pipe or a device has no size to cut by: its status says 0, or anything.
    if (!S_ISREG(st.st_mode))
        return -5;
    if ((uint64_t)st.st_size > 0xFFFFFFFFu)
        return -4;
    return (int64_t)st.st_size;
}

int64_t data_per_piece(int32_t piece_size, size_t name_length)
{
    int64_t even = (int64_t)piece_size & ~(int64_t)1;
    return even - (int64_t)PIECE_OVERHEAD - (int64_t)name_length - (int64_t)(name_length & 1);
}

namespace {

void report_output_error(void)
{
    int err = errno;
    if (split_ui->error_text)
        split_ui->report("Output error: %s\n", std::strerror(err));
    else
        split_ui->report("Output error = %d\n", err);
}

// An input that ends early has shrunk since its size was taken: that is no
// system error, whatever errno holds from before.
void report_input_error(FILE *input, uint32_t count)
{
    if (!split_ui->error_text)
        split_ui->report("Input length = %d\n", (int)count);
    else if (std::ferror(input))
        split_ui->report("Input error: %s\n", std::strerror(errno));
    else
        split_ui->report("Unexpected End Of File - file is too short.");
}

// A failure before the piece loop: report it and end the program.
void setup_failure(const char *text)
{
    split_ui->report(text, filename);
    free_buffers();
    std::free(outname);
    outname = nullptr;
    split_ui->end_program(20);
}

// Non-zero when the piece name is the input file itself: opening it for
// writing would truncate the only copy of the data.
int is_the_input(const char *name)
{
    dev_t dev;
    ino_t ino;
    return rtl_identity(name, &dev, &ino) && dev == st.st_dev && ino == st.st_ino;
}

// The progress total of a piece of length data bytes: its whole blocks plus
// one, the total the window splitter's piece bar is scaled to.
uint32_t blocks_of(uint32_t length)
{
    return (uint32_t)(((uint64_t)length + (uint32_t)buffersize) / (uint32_t)buffersize);
}

// Copies one piece's data from the input, summing it on the way. 1 when all
// of it was copied or the user cancelled, 0 on a failure (reported).
int copy_data(FILE *input, FILE *piece, uint32_t length, uint32_t *checksum)
{
    uint32_t blocks = blocks_of(length);
    uint32_t rest = length;
    uint32_t n = 0;
    *checksum = 0;
    while (rest > 0) {
        n++;
        if (split_ui->before_block && split_ui->before_block(n, blocks))
            return 1;
        uint32_t want = rest < (uint32_t)buffersize ? rest : (uint32_t)buffersize;
        uint32_t got = fileread(filebuffer, 1, (uint16_t)want, input);
        if (got == 0) {
            report_input_error(input, got);
            return 0;
        }
        *checksum += sumof(filebuffer, got);
        if (filewrite(filebuffer, 1, (uint16_t)got, piece) < got) {
            report_output_error();
            return 0;
        }
        rest -= got;
    }
    return 1;
}

// Writes one whole piece of length data bytes; 1 on success, 0 on a failure (reported).
int write_piece(FILE *input, uint32_t unit, uint32_t length, uint32_t bits)
{
    FILE *piece = fileopen(outname, 1);
    if (!piece) {
        split_ui->report("Output file \"%s\" could not be opened\n", outname);
        return 0;
    }
    uint32_t position = unit * fh.chunk_data;
    uint32_t checksum = 0;
    static const uint8_t pad = 0;

    int ok = write_header(piece, fh.total_size, fh.count, length, position, unit, filename, bits) == 1;
    if (!ok)
        report_output_error();
    ok = ok && copy_data(input, piece, length, &checksum);
    if (ok && (length & 1) && filewrite(&pad, 1, 1, piece) != 1) {
        report_output_error();
        ok = 0;
    }
    if (ok && write_tailer(piece, checksum) != 3) {
        report_output_error();
        ok = 0;
    }
    // Buffered data reaches the disk at the close; a full disk may show only there.
    if (fileclose(piece) != 0 && ok) {
        report_output_error();
        ok = 0;
    }
    return ok;
}

} // namespace

uint32_t write_header(FILE *piece, uint32_t total_size, uint32_t count, uint32_t data_length,
                      uint32_t data_position, uint32_t unit, const char *name, uint32_t bits)
{
    uint32_t name_length = (uint32_t)std::strlen(name);
    uint32_t name_pad = name_length & 1;
    uint8_t *p = filebuffer;
    std::memcpy(p, ID_FORM, 4);
    putlong(p + 4, HEADER_FIXED + name_length + name_pad + data_length);
    std::memcpy(p + 8, "KRFAINFO", 8);
    putlong(p + 16, INFO_LENGTH);
    putlong(p + 20, total_size);
    putlong(p + 24, count);
    putlong(p + 28, data_position);
    putlong(p + 32, unit);
    putlong(p + 36, (uint32_t)st.st_mtime);
    putlong(p + 40, bits);
    putlong(p + 44, 0);
    std::memcpy(p + 48, ID_NAME, 4);
    putlong(p + 52, name_length);
    std::memcpy(p + 56, name, name_length);
    if (name_pad)
        p[56 + name_length] = 0;
    uint8_t *body = p + 56 + name_length + name_pad;
    std::memcpy(body, ID_BODY, 4);
    putlong(body + 4, data_length);
    return filewrite(filebuffer, (uint16_t)(HEADER_FIXED + name_length + name_pad), 1, piece);
}

uint32_t write_tailer(FILE *piece, uint32_t checksum)
{
    std::memcpy(filebuffer, ID_CHKS, 4);
    putlong(filebuffer + 4, CHKS_LENGTH);
    putlong(filebuffer + 8, checksum);
    return filewrite(filebuffer, 4, 3, piece);
}

int do_the_kerfa(void)
{
    FILE *input = fileopen(filename, 0);
    if (!input) {
        split_ui->report("Input file \"%s\" could not be opened.\n", filename);
        return 0;
    }
    uint32_t bits = getbits(filename);
    size_t name_room = std::strlen(destname) + PIECE_SUFFIX_ROOM;
    for (uint32_t unit = 0; unit < fh.count; unit++) {
        piece_name(outname, name_room, destname, unit + 1);
        if (pause_each && split_ui->disk_prompt((int32_t)(unit + 1), outname)) {
            split_ui->report("User-abort.\n");
            fileclose(input);
            return 0;
        }
        if (is_the_input(outname)) {
            split_ui->report("Output file \"%s\" is the input file; it is not overwritten.\n", outname);
            fileclose(input);
            return 0;
        }
        uint32_t left = fh.total_size - unit * fh.chunk_data;
        uint32_t length = left < fh.chunk_data ? left : fh.chunk_data;
        if (!write_piece(input, unit, length, bits)) {
            fileclose(input);
            return 0;
        }
        if (split_ui->after_piece && split_ui->after_piece(unit, fh.count, blocks_of(length)))
            break;
    }
    fileclose(input);
    return 1;
}

int doit(void)
{
    int64_t size = FindFileSize(filename);
    switch (size) {
    case -1: setup_failure(split_ui->not_found_text); return 0;
    case -2: setup_failure("File is a directory\n"); return 0;
    case -3: setup_failure("File is not readable\n"); return 0;
    case -4: setup_failure("File is too large\n"); return 0;
    case -5: setup_failure("File is not a regular file\n"); return 0;
    default: break;
    }
    fh.total_size = (uint32_t)size;
    fh.chunk_data = (uint32_t)chunksize;
    fh.count = (uint32_t)(((uint64_t)fh.total_size + fh.chunk_data - 1) / fh.chunk_data);
    if (split_ui->announce_sizes) {
        split_ui->report("File size = %ld\n", (long)fh.total_size);
        split_ui->report("Number of chunks = %ld\n", (long)fh.count);
    }

    outname = static_cast<char *>(std::calloc(std::strlen(destname) + PIECE_SUFFIX_ROOM, 1));
    if (!outname) {
        setup_failure("Out of memory\n");
        return 0;
    }
    // The buffer must hold a piece's header, however small D is; the 12 bytes
    // of the CHKS chunk then fit as well.
    size_t name_length = std::strlen(filename);
    uint32_t header = HEADER_FIXED + (uint32_t)(name_length + (name_length & 1));
    uint32_t wanted = fh.chunk_data > header ? fh.chunk_data : header;
    if (!get_buffers(wanted) || (buffersize == 32767 ? 32768u : (uint32_t)buffersize) < header) {
        setup_failure("Not enough memory to allocate buffers\n");
        return 0;
    }

    int result = do_the_kerfa();
    free_buffers();
    std::free(outname);
    outname = nullptr;
    return result;
}
