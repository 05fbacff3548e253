// The splitter's file information for the input pane: the size of the named
// file and the number of pieces a split with the present chunk size would
// write, looked up again only when the path or the chunk size changed.
#include <cstring>
#include <sys/stat.h>

#include "format/piece.h"
#include "platform/dos/rtl.h"
#include "win/shell/shell.h"
#include "win/split/split_engine.h"

namespace {

const struct file_info_record *nothing(void)
{
    info_record = {};
    return nullptr;
}

} // namespace

int64_t count_chunks(int64_t size, int32_t chunk_size, size_t name_length)
{
    if (size <= 0)
        return 0;
    int64_t body = piece_data_size(chunk_size, name_length, needs_wide_info((uint64_t)size));
    if (body <= 0)
        return 0;
    return piece_count((uint64_t)size, (uint32_t)body);
}

const struct file_info_record *get_file_info(const char *path)
{
    if (std::strpbrk(path, "?*"))
        return nothing();
    if (std::strcmp(path, info_name) == 0 && info_record.chunk_size == max_chunk)
        return &info_record;
    struct stat status;
    if (rtl_stat(path, &status) != 0)
        return nothing();
    std::strcpy(info_name, path);
    info_record.chunk_size = max_chunk;
    info_record.size = (int64_t)status.st_size;
    info_record.regular = S_ISREG(status.st_mode) ? 1 : 0;
    info_record.count = info_record.regular ? count_chunks(info_record.size, max_chunk, std::strlen(path)) : 0;
    return &info_record;
}
