// The rebuild hook of the join run. A rebuilt piece is written whole, header
// and CHKS chunk included, into a temporary file that is unlinked as soon as
// it is made, so nothing of it outlives the run, and the run reads it as it
// reads a piece file: the rebuilt bytes pass every check a piece passes and
// the data streams out in one pass, to a file, a pipe or a digest alike.
#include "join/recovery_join.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/sha256.h"
#include "join/piece_reader.h"
#include "recovery/rebuild.h"

namespace {

int active = 0;
const char *set_base = nullptr;
struct recovery_found found;
std::vector<uint8_t> states;
std::vector<int> rebuilt_fd;   // per unit: the rebuilt piece, or -1
int removable = 0;             // the pieces' drive asks for a missing disk first
int failed_rebuild = 0;
uint32_t rebuilt_units = 0;
int stored_known = 0;
uint8_t stored_digest[SHA256_LENGTH];
struct sha256 joined;
int watching = 0;
int joined_failed = 0;

void digest_joined(void *, const uint8_t *bytes, uint32_t count)
{
    if (!sha256_add(&joined, bytes, count))
        joined_failed = 1;
}

// Where the rebuilt pieces go: the user's temporary folder, else one on disk
// (a rebuilt piece can be as large as a piece, too large for a memory-backed /tmp).
const char *scratch_folder(void)
{
    const char *dir = std::getenv("TMPDIR");
    if (dir && *dir && access(dir, W_OK | X_OK) == 0)
        return dir;
    return access("/var/tmp", W_OK | X_OK) == 0 ? "/var/tmp" : "/tmp";
}

// A temporary file no name reaches: -1 on a failure (errno).
int scratch_file(void)
{
    std::string name = std::string(scratch_folder()) + "/.mendra-rebuild-XXXXXX";
    int fd = mkstemp(name.data());
    if (fd >= 0)
        unlink(name.c_str());
    return fd;
}

// Room for one descriptor per rebuilt piece beside what the process holds.
void make_room_for(size_t files)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= files + 256)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? files + 256 : std::min<rlim_t>(limit.rlim_max, files + 256);
    setrlimit(RLIMIT_NOFILE, &limit);
}

// A rebuild needs every other piece at once: each one not there counts as lost.
int erased(uint32_t unit)
{
    return rebuilt_fd[unit] < 0 && states[unit] != PIECE_GOOD;
}

// Rebuilds every erased unit in one pass; 0 when it could not (reported).
int rebuild_erased(void)
{
    struct rebuild_job job;
    job.found = &found;
    job.base = set_base;
    job.report = join_ui->report;
    uint32_t count = found.set.set.count;
    for (uint32_t unit = 0; unit < count; unit++)
        if (erased(unit))
            job.lost.push_back(unit);
    if (job.lost.empty())
        return 1;
    if (job.lost.size() > found.rows.size()) {
        join_ui->report(REBUILD_TOO_MANY_TEXT, (unsigned long)job.lost.size(), (unsigned long)found.rows.size());
        failed_rebuild = 1;
        return 0;
    }
    make_room_for(job.lost.size());
    job.unit_fd = rebuilt_fd;
    for (size_t i = 0; i < job.lost.size(); i++) {
        int fd = scratch_file();
        if (fd < 0) {
            join_ui->report("Rebuild error: %s\n", std::strerror(errno));
            for (int made : job.lost_fd)
                close(made);
            failed_rebuild = 1;
            return 0;
        }
        job.lost_fd.push_back(fd);
    }
    int rebuilt = rebuild_pieces(&job);
    for (size_t i = 0; i < job.lost.size(); i++) {
        if (rebuilt)
            rebuilt_fd[job.lost[i]] = job.lost_fd[i];
        else
            close(job.lost_fd[i]);
    }
    failed_rebuild = !rebuilt;
    return rebuilt;
}

// The cause of a unit's rebuild, said once when the run comes to it.
void tell_cause(uint32_t unit)
{
    join_ui->note(states[unit] == PIECE_MISSING ? UNIT_MISSING_TEXT : UNIT_DAMAGED_TEXT, (long)unit + 1);
}

// The recovery files fit the set when a piece there is good by them, or
// they can rebuild every piece that is not: recovery files of an earlier
// split left under the same name leave the set as it would join without them.
int files_fit_pieces(void)
{
    size_t bad = 0;
    for (uint8_t state : states) {
        if (state == PIECE_GOOD)
            return 1;
        bad++;
    }
    return bad <= found.rows.size();
}

// A piece on a removable drive that was not there at the start: asked for
// as the join asks for it, then checked. 1 when it came and is good.
int ask_for_piece(uint32_t unit, const char *piece)
{
    struct byte_source source;
    while (!source_open(&source, piece)) {
        if (join_ui->disk_prompt(piece))
            return 0;
    }
    source_close(&source);
    std::vector<uint32_t> one(1, unit);
    check_pieces(&found.set, set_base, one, states);
    return states[unit] == PIECE_GOOD;
}

} // namespace

int recovery_start(const char *base)
{
    active = 0;
    failed_rebuild = 0;
    rebuilt_units = 0;
    stored_known = 0;
    watching = 0;
    joined_failed = 0;
    set_base = base;
    if (!find_recovery_files(base, &found)) {
        join_ui->report("Recovery files: %s\n", std::strerror(errno));
        recovery_found_free(&found);
        return 1;
    }
    if (found.rows.empty()) {
        recovery_found_free(&found);
        return 1;
    }
    try {
        uint32_t count = found.set.set.count;
        states.assign(count, PIECE_UNCHECKED);
        rebuilt_fd.assign(count, -1);
        std::vector<uint32_t> units(count);
        for (uint32_t unit = 0; unit < count; unit++)
            units[unit] = unit;
        check_pieces(&found.set, base, units, states);
    } catch (const std::bad_alloc &) {
        join_ui->report("Out of memory\n");
        recovery_found_free(&found);
        return 0;
    }
    if (!files_fit_pieces()) {
        join_ui->note(OTHER_SET_TEXT);
        recovery_found_free(&found);
        return 1;
    }
    active = 1;
    stored_known = 1;
    std::memcpy(stored_digest, found.set.set.source_digest, SHA256_LENGTH);
    removable = join_ui->pieces_removable && join_ui->pieces_removable(base);
    // On a removable drive a missing piece may be on another disk: the
    // rebuild waits until the run comes to a piece it must rebuild.
    int waiting = 0;
    for (uint8_t state : states)
        waiting = waiting || (removable && state == PIECE_MISSING);
    // A joiner that stops at a failed unit stops before writing anything;
    // a test goes on, to name every bad piece.
    if (!waiting && !rebuild_erased() && !join_ui->after_failure) {
        join_ui->report("Join aborted.\n");
        return 0;
    }
    return 1;
}

int recovery_in_use(void)
{
    return active;
}

int recovery_open_piece(uint32_t unit, const char *piece, struct byte_source *source)
{
    // Units past the count the recovery files give are the reader's to refuse.
    if (unit >= states.size())
        return -1;
    if (states[unit] == PIECE_GOOD && rebuilt_fd[unit] < 0) {
        if (source_open(source, piece))
            return 1;
        states[unit] = PIECE_MISSING;
    }
    if (rebuilt_fd[unit] < 0 && states[unit] == PIECE_MISSING && removable && ask_for_piece(unit, piece))
        return source_open(source, piece) ? 1 : -1;
    if (rebuilt_fd[unit] < 0) {
        if (!failed_rebuild)
            rebuild_erased();
        if (rebuilt_fd[unit] < 0) {
            // Not rebuilt: the join reads what there is and says what it finds.
            if (states[unit] != PIECE_MISSING)
                tell_cause(unit);
            return -1;
        }
    }
    tell_cause(unit);
    source_attach(source, rebuilt_fd[unit]);
    rebuilt_units++;
    join_ui->note(REBUILT_TEXT, (long)unit + 1);
    return 1;
}

void recovery_watch_output(struct byte_sink *output)
{
    if (!active || output->on_block || watching)
        return;
    if (!sha256_begin(&joined)) {
        joined_failed = 1;
        return;
    }
    watching = 1;
    output->on_block = digest_joined;
    output->context = nullptr;
}

int recovery_joined_whole(void)
{
    if (!active || !watching)
        return 1;
    watching = 0;
    uint8_t full[SHA256_LENGTH];
    if (!sha256_end_bytes(&joined, full) || joined_failed) {
        join_ui->report("Out of memory\n");
        return 0;
    }
    if (std::memcmp(full, stored_digest, SHA256_LENGTH) != 0) {
        join_ui->report(JOINED_DIGEST_TEXT);
        return 0;
    }
    return 1;
}

void recovery_end(void)
{
    if (watching)
        sha256_drop(&joined);
    watching = 0;
    for (int &fd : rebuilt_fd) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    states.clear();
    rebuilt_fd.clear();
    if (active)
        recovery_found_free(&found);
    active = 0;
}

int recovery_rebuilt_missing(uint32_t unit)
{
    return unit < states.size() && rebuilt_fd[unit] >= 0 && states[unit] == PIECE_MISSING;
}

uint32_t recovery_rebuilt_count(void)
{
    return rebuilt_units;
}

int recovery_rebuild_failed(void)
{
    return failed_rebuild;
}

const uint8_t *recovery_source_digest(void)
{
    return stored_known ? stored_digest : nullptr;
}
