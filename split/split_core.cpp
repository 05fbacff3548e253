// The split core: one input read once, strictly forward, into numbered pieces,
// each opened, filled and closed before the next is named. Every write is
// checked, and a piece is never opened over the input itself.
#include "split/split_core.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/stuff.h"
#include "platform/dos/rtl.h"

const struct split_ui *split_ui = nullptr;

const char *filename = nullptr;
const char *stored_name = nullptr;
int from_pipe = 0;
char *destname = nullptr;
int32_t chunksize = 0;
int pause_each = 0;
char *outname = nullptr;
struct stat split_st;
struct split_totals fh;

int64_t FindFileSize(const char *name)
{
    if (rtl_stat(name, &split_st) != 0)
        return -1;
    if (S_ISDIR(split_st.st_mode))
        return -2;
    if (!(split_st.st_mode & S_IRUSR))
        return -3;
    // A pipe or a device has no size to cut by: its status says 0, or anything.
    if (!S_ISREG(split_st.st_mode))
        return -5;
    return (int64_t)split_st.st_size;
}

// One piece on its way to disk: the run's sink, attached to the piece's file.
// The header and the CHKS chunk are gathered with the data, so a small piece
// is one write and a large one goes out in whole blocks of the sink.
struct piece_file {
    struct byte_sink *sink;
    int64_t old_size; // of the file the piece replaces, 0 for a new one
};

namespace {

// The input of the split and the sink of its pieces, for one run.
struct byte_source input;
struct byte_sink pieces;
// A piece name of this run was taken already: the folder holds an old set,
// and the pieces after it are opened as old files at once.
int names_taken;

void report_output_error(void)
{
    int err = errno;
    if (split_ui->error_text)
        split_ui->report("Output error: %s\n", std::strerror(err));
    else
        split_ui->report("Output error = %d\n", err);
}

// A read that failed: the system's reason, or, on the console, the count
// the read yielded (0).
void report_input_error(void)
{
    if (split_ui->error_text)
        split_ui->report("Input error: %s\n", std::strerror(errno));
    else
        split_ui->report("Input length = %d\n", 0);
}

void report_changed(void)
{
    split_ui->report("Input file changed during the split\n");
}

// A failure before the piece loop, once reported: end the program.
void end_setup(void)
{
    free_buffers();
    std::free(outname);
    outname = nullptr;
    split_ui->end_program(20);
}

const char *name_to_store(void)
{
    return stored_name ? stored_name : filename;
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
    return rtl_identity(name, &dev, &ino) && dev == split_st.st_dev && ino == split_st.st_ino;
}

// The progress total of a piece of length data bytes: its whole blocks plus
// one, the total the window splitter's piece bar is scaled to.
uint32_t blocks_of(uint32_t length)
{
    return (uint32_t)(((uint64_t)length + (uint32_t)buffersize) / (uint32_t)buffersize);
}

// The input is still the file that was sized: the same file, and as long.
// After the last piece its times must be those of the start too, or some of
// it was written while it was read.
int input_unchanged(int times_too)
{
    struct stat now;
    if (fstat(input.fd, &now) != 0)
        return 0;
    if (now.st_dev != split_st.st_dev || now.st_ino != split_st.st_ino || now.st_size != split_st.st_size)
        return 0;
    return !times_too || (now.st_mtim.tv_sec == split_st.st_mtim.tv_sec && now.st_mtim.tv_nsec == split_st.st_mtim.tv_nsec &&
                          now.st_ctim.tv_sec == split_st.st_ctim.tv_sec && now.st_ctim.tv_nsec == split_st.st_ctim.tv_nsec);
}

// How the copy loop reads the input: the piece's share from its place on.
struct input_reader {
    uint64_t position;
    int failed;  // a read failed (errno), rather than the end coming early
};

uint32_t read_input(void *context, uint8_t *bytes, uint32_t count)
{
    struct input_reader *reader = static_cast<struct input_reader *>(context);
    int failed;
    uint32_t got = source_read_full(&input, bytes, reader->position, count, &failed);
    reader->position += got;
    reader->failed = failed;
    return got;
}

// Opens outname for writing without truncating it, so that a name that is the
// input itself, under any name or link, is found by the file it opened and
// refused before a byte of it is lost. Any other file is written over in
// place and cut to the piece's length at its end (close_piece): a set written
// again over itself then frees and takes no blocks, where emptying each old
// piece first made the file system do both for every piece. 1 on success, 0
// on a failure (reported).
int open_piece(struct piece_file *piece)
{
    // A file this call creates is neither the input nor an old piece: the
    // usual case, a set written into a folder without one, needs no status.
    int fd = names_taken ? -1 : rtl_open(outname, O_WRONLY | O_CREAT | O_EXCL, 0666);
    int created = fd >= 0;
    if (!created) {
        names_taken = 1;
        fd = rtl_open(outname, O_WRONLY | O_CREAT, 0666);
    }
    struct stat status = {};
    int refused = created ? 0
                  : fd < 0 ? is_the_input(outname)
                           : fstat(fd, &status) == 0 && status.st_dev == split_st.st_dev &&
                                 status.st_ino == split_st.st_ino;
    if (refused) {
        split_ui->report("Output file \"%s\" is the input file; it is not overwritten.\n", outname);
    } else if (fd < 0) {
        split_ui->report("Output file \"%s\" could not be opened\n", outname);
    } else {
        piece->sink = &pieces;
        piece->old_size = S_ISREG(status.st_mode) ? (int64_t)status.st_size : 0;
        sink_attach(&pieces, fd, 1);
        return 1;
    }
    if (fd >= 0)
        close(fd);
    return 0;
}

// Copies one piece's data from the input into the piece, summing it on the
// way, in the blocks of buffersize that a program with progress counts and
// may cancel. 1 when it was copied (or cancelled), 0 on a failure (reported).
int copy_data(struct piece_file *piece, uint64_t position, uint32_t length, uint32_t *checksum)
{
    struct input_reader reader = {position, 0};
    struct copy_run run = {read_input, &reader, split_ui->before_block, (uint32_t)buffersize, blocks_of(length),
                           checksum, 0};
    switch (copy_summed(piece->sink, length, &run)) {
    case COPY_DONE:
    case COPY_CANCELLED:
        return 1;
    case COPY_SHORT:
        // A regular file that ends before its size was read has shrunk.
        if (reader.failed)
            report_input_error();
        else
            report_changed();
        return 0;
    default:
        report_output_error();
        return 0;
    }
}

// Ends a piece: what it holds is exactly what was written to it, whatever
// the file of that name held before. 0 when that failed (errno).
int close_piece(struct piece_file *piece)
{
    int cut = 1;
    if (piece->old_size > 0) {
        // The old file's last page is written whole and cut back: a page
        // written in part is read from the disk first, a read for every
        // piece of a set written over days later.
        static const uint32_t page = (uint32_t)sysconf(_SC_PAGESIZE);
        uint64_t length = piece->sink->written + piece->sink->held;
        cut = sink_flush_whole(piece->sink, page);
        if (cut && (piece->sink->written > length || (int64_t)length < piece->old_size))
            cut = ftruncate(piece->sink->fd, (off_t)length) == 0;
    }
    int err = errno;
    int closed = sink_detach(piece->sink);
    if (!cut)
        errno = err;
    return cut && closed;
}

// How the copy loop reads a pipe: in turn, to its end.
struct stream_reader {
    uint64_t got;  // bytes delivered for the current piece
    int failed;    // a read failed (errno), rather than the pipe ending
};

uint32_t read_stream(void *context, uint8_t *bytes, uint32_t count)
{
    struct stream_reader *reader = static_cast<struct stream_reader *>(context);
    uint32_t got = source_read_full(&input, bytes, 0, count, &reader->failed);
    reader->got += got;
    return got;
}

// The pipe has ended, in a piece too full to take the end marker as well.
int stream_ended = 0;

// Copies the next piece's share of the pipe, at most D bytes, into the
// piece; *length is what it held, *last non-zero when the pipe ended inside
// it and the end marker fits behind its data. A pipe that ends with less
// room than that left in a piece (right after a full one, or within the
// marker's 12 bytes of it) leaves the marker to one more piece, without
// data: every piece stays within the size asked for. 1 on success, 0 on a
// failure (reported).
int copy_stream(struct piece_file *piece, uint32_t *length, int *last, uint32_t *checksum)
{
    struct stream_reader reader = {};
    struct copy_run run = {read_stream, &reader, nullptr, (uint32_t)buffersize, 0, checksum, 1};
    int copied = stream_ended ? COPY_SHORT : copy_summed(piece->sink, fh.chunk_data, &run);
    *length = (uint32_t)reader.got;
    if (copied == COPY_SINK_FAILED) {
        report_output_error();
        return 0;
    }
    if (reader.failed) {
        report_input_error();
        return 0;
    }
    stream_ended = copied == COPY_SHORT;
    *last = stream_ended && *length + (*length & 1) + END_MARKER_LENGTH <= fh.chunk_data;
    return 1;
}

// The header of a piece in filebuffer, the time stamp the input's; after_chks
// counts an end marker behind the CHKS chunk. Answers its length.
uint32_t compose_split_header(uint64_t total_size, uint32_t count, uint32_t length, uint64_t position, uint32_t unit,
                              const char *name, uint32_t bits, uint32_t after_chks)
{
    struct piece_info info = {};
    info.total_size = total_size;
    info.count = count;
    info.data_position = position;
    info.unit = unit;
    info.time_stamp = (uint32_t)split_st.st_mtime;
    info.bits = bits;
    info.version = fh.wide ? INFO_VERSION_WIDE : 0;
    return compose_header(filebuffer, &info, name, (uint32_t)std::strlen(name), length, after_chks);
}

// Writes one whole piece: *length data bytes of the file, or of a pipe what
// it holds up to D, answered in *length, with *last set when the pipe ended
// in it. The last piece of a pipe carries the end marker, and a piece of a
// pipe that held less than D bytes gets its header, which went out first
// announcing D bytes, written again over the first once its data has gone
// out. 1 on success, 0 on a failure (reported).
int write_piece(uint32_t unit, uint64_t position, uint32_t *length, int *last, uint32_t bits)
{
    struct piece_file piece;
    if (!open_piece(&piece))
        return 0;
    uint32_t checksum = 0;
    uint32_t announced = *length;
    int ok = write_header(&piece, fh.total_size, fh.count, *length, position, unit, name_to_store(), bits);
    if (!ok)
        report_output_error();
    ok = ok && (from_pipe ? copy_stream(&piece, length, last, &checksum)
                          : copy_data(&piece, position, *length, &checksum));
    uint8_t marker[END_MARKER_LENGTH];
    if (ok && (!write_tailer(&piece, checksum, *length & 1) ||
               (*last && !sink_write(piece.sink, marker, compose_end_marker(marker))))) {
        report_output_error();
        ok = 0;
    }
    if (ok && (*last || *length != announced)) {
        uint32_t header = compose_split_header(fh.total_size, fh.count, *length, position, unit, name_to_store(), bits,
                                               *last ? END_MARKER_LENGTH : 0);
        if (!sink_flush(piece.sink) || pwrite(piece.sink->fd, filebuffer, header, 0) != (ssize_t)header) {
            report_output_error();
            ok = 0;
        }
    }
    if (!close_piece(&piece) && ok) {
        report_output_error();
        ok = 0;
    }
    return ok;
}

// The split of standard input: pieces of D bytes until the pipe ends, the
// last one shorter (empty, when the pipe ends at a piece's end or at once)
// with the end marker.
int split_stream(void)
{
    source_attach(&input, 0);
    stream_ended = 0;
    // A pipe is read in turn; so is a file given as standard input, from
    // wherever it stands.
    input.sequential = 1;
    size_t name_room = std::strlen(destname) + PIECE_SUFFIX_ROOM;
    uint64_t position = 0;
    uint32_t unit = 0;
    int last = 0;
    while (!last) {
        if (!piece_name(outname, name_room, destname, unit + 1)) {
            split_ui->report("Output file \"%s\" could not be opened\n", destname);
            return 0;
        }
        if (pause_each && split_ui->disk_prompt((int32_t)(unit + 1), outname)) {
            split_ui->report("User-abort.\n");
            return 0;
        }
        uint32_t length = fh.chunk_data;
        if (!write_piece(unit, position, &length, &last, 0))
            return 0;
        position += length;
        unit++;
    }
    if (split_ui->announce_sizes) {
        split_ui->report("File size = %ld\n", (long)position);
        split_ui->report("Number of chunks = %ld\n", (long)unit);
    }
    return 1;
}

} // namespace

uint32_t write_header(struct piece_file *piece, uint64_t total_size, uint32_t count, uint32_t data_length,
                      uint64_t data_position, uint32_t unit, const char *name, uint32_t bits)
{
    uint32_t length = compose_split_header(total_size, count, data_length, data_position, unit, name, bits, 0);
    return (uint32_t)sink_write(piece->sink, filebuffer, length);
}

uint32_t write_tailer(struct piece_file *piece, uint32_t checksum, int odd)
{
    uint8_t tail[1 + TAILER_LENGTH];
    return (uint32_t)sink_write(piece->sink, tail, compose_tailer(tail, checksum, odd));
}

int do_the_kerfa(void)
{
    if (from_pipe) {
        if (!sink_init(&pieces)) {
            split_ui->report("Not enough memory to allocate buffers\n");
            return 0;
        }
        int result = split_stream();
        sink_free(&pieces);
        return result;
    }
    if (!source_open(&input, filename)) {
        split_ui->report("Input file \"%s\" could not be opened.\n", filename);
        return 0;
    }
    if (!sink_init(&pieces)) {
        split_ui->report("Not enough memory to allocate buffers\n");
        source_close(&input);
        return 0;
    }
    uint32_t bits = getbits(filename);
    size_t name_room = std::strlen(destname) + PIECE_SUFFIX_ROOM;
    int result = 1;
    for (uint32_t unit = 0; unit < fh.count && result; unit++) {
        piece_name(outname, name_room, destname, unit + 1);
        if (pause_each && split_ui->disk_prompt((int32_t)(unit + 1), outname)) {
            split_ui->report("User-abort.\n");
            result = 0;
            break;
        }
        // The file opened must be the one sized, and as long still.
        if (!input_unchanged(0)) {
            report_changed();
            result = 0;
            break;
        }
        uint64_t position = (uint64_t)unit * fh.chunk_data;
        uint64_t left = fh.total_size - position;
        uint32_t length = left < fh.chunk_data ? (uint32_t)left : fh.chunk_data;
        int last = 0;
        if (!write_piece(unit, position, &length, &last, bits)) {
            result = 0;
            break;
        }
        if (unit + 1 == fh.count && !input_unchanged(1)) {
            report_changed();
            result = 0;
            break;
        }
        if (split_ui->after_piece && split_ui->after_piece(unit, fh.count, blocks_of(length)))
            break;
    }
    sink_free(&pieces);
    source_close(&input);
    return result;
}

namespace {

// Sizes the split of a pipe: nothing known but that it may grow past 4 GiB.
// Its status stands for the input's in the check that no piece is the
// input, and its time stamp is now.
void size_stream(void)
{
    if (fstat(0, &split_st) != 0)
        split_st = {};
    split_st.st_mtime = std::time(nullptr);
    fh.total_size = 0;
    fh.wide = 1;
    fh.count = 0;
}

} // namespace

int doit(void)
{
    names_taken = 0;
    if (from_pipe) {
        size_stream();
    } else {
        int64_t size = FindFileSize(filename);
        switch (size) {
        case -1: setup_failure(split_ui->not_found_text); return 0;
        case -2: setup_failure("File is a directory\n"); return 0;
        case -3: setup_failure("File is not readable\n"); return 0;
        case -5: setup_failure("File is not a regular file\n"); return 0;
        default: break;
        }
        fh.total_size = (uint64_t)size;
        // A set of 4 GiB or more carries the longer INFO, which takes its
        // bytes from the data of each piece: the pieces stay within the size
        // asked for.
        fh.wide = needs_wide_info(fh.total_size);
    }
    int64_t data = (int64_t)chunksize - (fh.wide ? (int64_t)INFO_WIDE_EXTRA : 0);
    // A pipe's last piece must hold the end marker in the room of its data.
    if (data < 1 + (from_pipe ? (int64_t)END_MARKER_LENGTH : 0)) {
        setup_failure("Chunksize is too small\n");
        return 0;
    }
    fh.chunk_data = (uint32_t)data;
    if (!from_pipe) {
        fh.count = piece_count(fh.total_size, fh.chunk_data);
        // The pieces count in 32 bits.
        if (fh.count == 0 && fh.total_size > 0) {
            setup_failure("File is too large\n");
            return 0;
        }
    }
    // The last piece has the longest name; refused before any piece exists.
    if (long limit = fh.count ? piece_name_too_long(destname, fh.count) : 0) {
        split_ui->report(PIECE_NAME_TOO_LONG_TEXT, destname, (unsigned long)fh.count, limit);
        end_setup();
        return 0;
    }
    // A pipe's size and count are known only at its end.
    if (split_ui->announce_sizes && !from_pipe) {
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
    uint32_t header = header_length((uint32_t)std::strlen(name_to_store()), fh.wide);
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
