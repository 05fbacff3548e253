// The split core: one input read once, strictly forward, into numbered pieces,
// each opened, filled and closed before the next is named. Every write is
// checked, and a piece is never opened over the input itself.
#include "split/split_core.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "format/input_map.h"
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

// One piece on its way to disk. The header waits in the transfer buffer to go
// out with the first data and the last data waits for the CHKS chunk, so a
// small piece is one write, and the header of a large one rides with its
// first block, which leaves the blocks after it on page-aligned offsets.
struct piece_file {
    int fd;
    uint32_t header_length; // header bytes in filebuffer not yet written
    const uint8_t *held;    // the last block, held for the CHKS chunk
    uint32_t held_length;
};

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
// system error, whatever errno holds from before. failed says it was one.
void report_input_error(int failed, uint32_t count)
{
    if (!split_ui->error_text)
        split_ui->report("Input length = %d\n", (int)count);
    else if (failed)
        split_ui->report("Input error: %s\n", std::strerror(errno));
    else
        split_ui->report("Unexpected End Of File - file is too short.");
}

// A failure before the piece loop, once reported: end the program.
void end_setup(void)
{
    free_buffers();
    std::free(outname);
    outname = nullptr;
    split_ui->end_program(20);
}

// A failure before the piece loop: report it and end the program.
void setup_failure(const char *text)
{
    split_ui->report(text, filename);
    end_setup();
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

// The input of a split: mapped when it can be, so the data goes from the page
// cache into the pieces without a copy in between; read through its stream
// otherwise.
struct split_input {
    FILE *stream;
    struct input_map map;
    int mapped;
    uint64_t position; // of the next byte the map is to give
};

// Writes the header if it still waits, the held block, then count bytes; 1
// when all of it went out, 0 on a failure (errno says which).
int piece_send(struct piece_file *piece, const uint8_t *bytes, uint32_t count)
{
    struct iovec parts[3];
    int n = 0;
    if (piece->header_length)
        parts[n++] = {filebuffer, piece->header_length};
    if (piece->held_length)
        parts[n++] = {const_cast<uint8_t *>(piece->held), piece->held_length};
    if (count)
        parts[n++] = {const_cast<uint8_t *>(bytes), count};
    piece->header_length = 0;
    piece->held_length = 0;
    struct iovec *part = parts;
    while (n > 0) {
        ssize_t done = writev(piece->fd, part, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            if (done == 0)
                errno = EIO;
            return 0;
        }
        for (; n > 0 && (size_t)done >= part->iov_len; part++, n--)
            done -= (ssize_t)part->iov_len;
        if (n > 0) {
            part->iov_base = static_cast<uint8_t *>(part->iov_base) + done;
            part->iov_len -= (size_t)done;
        }
    }
    return 1;
}

// Opens outname for writing without truncating it, so that a name that is the
// input itself, under any name or link, is found by the file it opened and
// refused before a byte of it is lost; any other file is then emptied. 1 on
// success, 0 on a failure (reported).
int open_piece(struct piece_file *piece)
{
    *piece = {};
    piece->fd = rtl_open(outname, O_WRONLY | O_CREAT, 0666);
    struct stat status;
    int refused = piece->fd < 0 ? is_the_input(outname)
                                : fstat(piece->fd, &status) == 0 && status.st_dev == st.st_dev &&
                                      status.st_ino == st.st_ino;
    if (refused) {
        split_ui->report("Output file \"%s\" is the input file; it is not overwritten.\n", outname);
    } else if (piece->fd < 0 || (S_ISREG(status.st_mode) && status.st_size > 0 && ftruncate(piece->fd, 0) != 0)) {
        split_ui->report("Output file \"%s\" could not be opened\n", outname);
    } else {
        return 1;
    }
    if (piece->fd >= 0)
        close(piece->fd);
    return 0;
}

// A block that could not be had from the map (failed: it could not be
// mapped; else the input has shrunk beneath it): the piece keeps what was
// copied before it, as a plain read failure leaves it.
int mapped_input_failure(struct piece_file *piece, const uint8_t *summed, uint32_t count, int failed)
{
    int err = errno;
    piece_send(piece, summed, count);
    errno = err;
    report_input_error(failed, 0);
    return 0;
}

// Copies one piece's data from the map in writes of MAP_BLOCK bytes, summing
// it on the way. Every write but the last ends on a MAP_BLOCK boundary of the
// piece, the first with the header in it, so no page of the piece is written
// in parts. A program that shows progress counts and may cancel the data in
// blocks of buffersize, which are gathered into the same writes.
int copy_mapped(struct split_input *input, struct piece_file *piece, uint32_t length, uint32_t *checksum)
{
    uint32_t blocks = blocks_of(length);
    uint32_t step = split_ui->before_block ? (uint32_t)buffersize : MAP_BLOCK;
    uint32_t room = MAP_BLOCK - piece->header_length; // data bytes up to the next boundary
    uint32_t span = 0; // bytes summed from input->position on, not yet written
    const uint8_t *view = nullptr;
    uint32_t rest = length;
    uint32_t n = 0;
    while (rest > 0) {
        n++;
        if (split_ui->before_block && split_ui->before_block(n, blocks))
            break;
        uint32_t block = rest < step ? rest : step;
        if (step > room)
            block = block < room ? block : room;
        view = map_view(&input->map, input->position, span + block);
        if (!view || !map_sum(view + span, block, checksum))
            return mapped_input_failure(piece, view, view ? span : 0, !view);
        span += block;
        rest -= block;
        if (span >= room && rest > 0) {
            if (!piece_send(piece, view, room)) {
                report_output_error();
                return 0;
            }
            input->position += room;
            view += room;
            span -= room;
            room = MAP_BLOCK;
        }
    }
    piece->held = view;
    piece->held_length = span;
    return 1;
}

// Copies one piece's data through the stream and the transfer buffer in
// blocks of buffersize, summing each block as it goes.
int copy_plain(FILE *input, struct piece_file *piece, uint32_t length, uint32_t *checksum)
{
    // The header leaves the buffer before data comes into it.
    if (!piece_send(piece, nullptr, 0)) {
        report_output_error();
        return 0;
    }
    uint32_t blocks = blocks_of(length);
    uint32_t rest = length;
    uint32_t n = 0;
    while (rest > 0) {
        n++;
        if (split_ui->before_block && split_ui->before_block(n, blocks))
            return 1;
        uint32_t want = rest < (uint32_t)buffersize ? rest : (uint32_t)buffersize;
        uint32_t got = fileread(filebuffer, 1, (uint16_t)want, input);
        if (got == 0) {
            report_input_error(std::ferror(input), got);
            return 0;
        }
        *checksum += sumof(filebuffer, got);
        rest -= got;
        if (rest == 0) {
            piece->held = filebuffer;
            piece->held_length = got;
        } else if (!piece_send(piece, filebuffer, got)) {
            report_output_error();
            return 0;
        }
    }
    return 1;
}

// Writes one whole piece of length data bytes; 1 on success, 0 on a failure (reported).
int write_piece(struct split_input *input, uint32_t unit, uint32_t length, uint32_t bits)
{
    struct piece_file piece;
    if (!open_piece(&piece))
        return 0;
    uint32_t checksum = 0;
    input->position = (uint64_t)unit * fh.chunk_data;
    write_header(&piece, fh.total_size, fh.count, length, unit * fh.chunk_data, unit, filename, bits);
    int ok = input->mapped ? copy_mapped(input, &piece, length, &checksum)
                           : copy_plain(input->stream, &piece, length, &checksum);
    if (ok && !write_tailer(&piece, checksum, length & 1)) {
        report_output_error();
        ok = 0;
    }
    if (close(piece.fd) != 0 && ok) {
        report_output_error();
        ok = 0;
    }
    return ok;
}

void close_input(struct split_input *input)
{
    if (input->mapped)
        map_close(&input->map);
    fileclose(input->stream);
}

} // namespace

uint32_t write_header(struct piece_file *piece, uint32_t total_size, uint32_t count, uint32_t data_length,
                      uint32_t data_position, uint32_t unit, const char *name, uint32_t bits)
{
    struct piece_info info = {};
    info.total_size = total_size;
    info.count = count;
    info.data_position = data_position;
    info.unit = unit;
    info.time_stamp = (uint32_t)st.st_mtime;
    info.bits = bits;
    piece->header_length = compose_header(filebuffer, &info, name, (uint32_t)std::strlen(name), data_length);
    return 1;
}

uint32_t write_tailer(struct piece_file *piece, uint32_t checksum, int odd)
{
    uint8_t tail[1 + TAILER_LENGTH];
    return (uint32_t)piece_send(piece, tail, compose_tailer(tail, checksum, odd));
}

int do_the_kerfa(void)
{
    struct split_input input = {};
    input.stream = fileopen(filename, 0);
    if (!input.stream) {
        split_ui->report("Input file \"%s\" could not be opened.\n", filename);
        return 0;
    }
    input.mapped = map_open(&input.map, fileno(input.stream), fh.total_size, fh.chunk_data);
    uint32_t bits = getbits(filename);
    size_t name_room = std::strlen(destname) + PIECE_SUFFIX_ROOM;
    for (uint32_t unit = 0; unit < fh.count; unit++) {
        piece_name(outname, name_room, destname, unit + 1);
        if (pause_each && split_ui->disk_prompt((int32_t)(unit + 1), outname)) {
            split_ui->report("User-abort.\n");
            close_input(&input);
            return 0;
        }
        uint32_t left = fh.total_size - unit * fh.chunk_data;
        uint32_t length = left < fh.chunk_data ? left : fh.chunk_data;
        if (!write_piece(&input, unit, length, bits)) {
            close_input(&input);
            return 0;
        }
        if (split_ui->after_piece && split_ui->after_piece(unit, fh.count, blocks_of(length)))
            break;
    }
    close_input(&input);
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
    fh.count = piece_count(fh.total_size, fh.chunk_data);
    // The last piece has the longest name; refused before any piece exists.
    if (long limit = fh.count ? piece_name_too_long(destname, fh.count) : 0) {
        split_ui->report(PIECE_NAME_TOO_LONG_TEXT, destname, (unsigned long)fh.count, limit);
        end_setup();
        return 0;
    }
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
    uint32_t header = header_length((uint32_t)std::strlen(filename));
    uint32_t wanted = fh.chunk_data > header ? fh.chunk_data : header;
    if (!get_buffers(wanted) || buffer_capacity() < header) {
        setup_failure("Not enough memory to allocate buffers\n");
        return 0;
    }

    int result = do_the_kerfa();
    free_buffers();
    std::free(outname);
    outname = nullptr;
    return result;
}
