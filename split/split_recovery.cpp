// The split's recovery files, from the globals the split core leaves: the
// input, its status, the base name, the stored name and the totals.
#include "split/split_recovery.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "format/piece.h"
#include "format/recovery.h"
#include "format/stuff.h"
#include "recovery/recovery_writer.h"
#include "split/split_core.h"

uint32_t recovery_count = 0;

namespace {

// Held from start_split_recovery until write_split_recovery hands it to the job or
// drop_split_recovery drops it; null at all other times.
struct source_digest *early_digest = nullptr;

} // namespace

int read_recovery_count(const char *text, uint32_t *count)
{
    // strtoul alone would take leading blanks and a sign, so only digits pass; the limit of five
    // keeps the value far from overflow.
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 5)
        return 0;
    unsigned long value = std::strtoul(text, nullptr, 10);
    if (value > RECOVERY_MAX_FILES)
        return 0;
    *count = (uint32_t)value;
    return 1;
}

int recovery_possible(void)
{
    if (recovery_count == 0)
        return 1;
    if (from_pipe) {
        split_ui->report("Recovery files need an input file that can be read again, not standard input\n");
        return 0;
    }
    // A name with no status is the split's to report.
    struct stat input;
    if (stat(filename, &input) != 0 || !S_ISREG(input.st_mode))
        return 1;
    // Rounds up: 1000 bytes at chunksize 300 give 3 + 1 = 4 pieces, 900 give 3. The caller must
    // have set chunksize above 0.
    uint64_t count = (uint64_t)input.st_size / (uint32_t)chunksize + ((uint64_t)input.st_size % (uint32_t)chunksize != 0);
    if (count > RECOVERY_MAX_PIECES) {
        split_ui->report(RECOVERY_TOO_MANY_TEXT, (unsigned long)count);
        return 0;
    }
    return 1;
}

void start_split_recovery(void)
{
    if (recovery_count > 0 && !from_pipe)
        early_digest = start_source_digest(filename);
}

void drop_split_recovery(void)
{
    drop_source_digest(early_digest);
    early_digest = nullptr;
}

int write_split_recovery(void)
{
    if (recovery_count == 0 || fh.count == 0)
        return 1;
    // Checked again on the real count: the longer INFO shrinks each piece's data, so doit may cut
    // more pieces than recovery_possible reckoned from chunksize.
    if (fh.count > RECOVERY_MAX_PIECES) {
        split_ui->report(RECOVERY_TOO_MANY_TEXT, (unsigned long)fh.count);
        return 0;
    }
    // One prompt, under piece number 0 and the first recovery file's name, comes before the job; a
    // non-zero answer ends the run as a failure.
    if (pause_each) {
        char first[4096];
        if (!recovery_name(first, sizeof first, destname, 1) || split_ui->disk_prompt(0, first))
            return 0;
    }
    struct recovery_job job = {};
    job.source = filename;
    job.seen = &split_st;
    job.base = destname;
    job.stored_name = stored_name ? stored_name : filename;
    job.total_size = fh.total_size;
    job.data_size = fh.chunk_data;
    job.count = fh.count;
    job.time_stamp = (uint32_t)split_st.st_mtime;
    job.bits = getbits(filename);
    job.recovery_count = recovery_count;
    job.digest = early_digest;
    // The job has the digest now; clearing the global keeps the later drop_split_recovery from
    // dropping it a second time.
    early_digest = nullptr;
    job.report = split_ui->report;
    return write_recovery_files(&job);
}
