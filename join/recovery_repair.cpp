// mendra --repair: the set's pieces and recovery files checked against the
// recovery files, every recovery file read whole, and whatever is missing,
// damaged or foreign written anew by the rebuild engine, byte for byte what
// the splitter wrote. Each new file is written as a temporary file beside
// its name and takes the name only once every file of the repair is
// complete and checked, so a repair that fails leaves the set as it was.
#include "join/recovery_repair.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "format/byte_io.h"
#include "format/piece.h"
#include "format/recovery.h"
#include "format/stuff.h"
#include "join/piece_reader.h"
#include "join/recovery_join.h"
#include "recovery/rebuild.h"
#include "recovery/workers.h"

namespace {

// A temporary file beside name, with the mode a new file gets.
int temp_beside(const char *name, std::string *temp)
{
    *temp = std::string(name, (size_t)(path_leaf(name, "/") - name)) + ".mendra-XXXXXX";
    int fd = mkstemp(temp->data());
    if (fd < 0)
        return -1;
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// Every usable recovery file read whole: one whose parity does not match its
// check is to be written anew too.
void check_parity(const char *base, struct recovery_found *found)
{
    std::vector<uint8_t> whole(found->rows.size(), 1);
    share_out((uint32_t)found->rows.size(), worker_count(), [&](uint32_t, uint32_t item) {
        char name[4096];
        struct byte_source input;
        if (!recovery_name(name, sizeof name, base, found->rows[item].index + 1) || !source_open(&input, name)) {
            whole[item] = 0;
            return;
        }
        struct recovery_file file;
        whole[item] = read_recovery(&input, RECOVERY_CHECK_ALL, &file) == RECOVERY_READ;
        recovery_file_free(&file);
        source_close(&input);
    });
    std::vector<struct recovery_row> kept;
    for (size_t i = 0; i < found->rows.size(); i++) {
        if (whole[i])
            kept.push_back(found->rows[i]);
        else
            found->unusable.push_back(found->rows[i].index + 1);
    }
    found->rows = kept;
    std::sort(found->unusable.begin(), found->unusable.end());
}

} // namespace

int repair_set(const char *base)
{
    struct recovery_found found;
    if (!find_recovery_files(base, &found)) {
        std::printf("Recovery files: %s\n", std::strerror(errno));
        recovery_found_free(&found);
        return 20;
    }
    if (found.rows.empty()) {
        std::printf("No usable recovery files for \"%s\": nothing can be repaired.\n", base);
        recovery_found_free(&found);
        return 20;
    }
    uint32_t count = found.set.set.count;
    std::vector<uint8_t> states(count, PIECE_UNCHECKED);
    std::vector<uint32_t> units(count);
    for (uint32_t unit = 0; unit < count; unit++)
        units[unit] = unit;
    check_pieces(&found.set, base, units, states);
    check_parity(base, &found);

    struct rebuild_job job;
    job.found = &found;
    job.base = base;
    job.report = console_report;
    for (uint32_t unit = 0; unit < count; unit++)
        if (states[unit] != PIECE_GOOD)
            job.lost.push_back(unit);
    for (uint32_t number : found.unusable)
        job.rewrite.push_back(number - 1);
    if (job.lost.empty() && job.rewrite.empty()) {
        std::printf("The set is whole: nothing to repair.\n");
        recovery_found_free(&found);
        return 0;
    }
    if (job.lost.size() > found.rows.size()) {
        std::printf(REBUILD_TOO_MANY_TEXT, (unsigned long)job.lost.size(), (unsigned long)found.rows.size());
        recovery_found_free(&found);
        return 20;
    }

    // The final names, the lost pieces' first, then the recovery files'.
    std::vector<std::string> finals, temps;
    int good = 1;
    for (size_t i = 0; good && i < job.lost.size() + job.rewrite.size(); i++) {
        char name[4096];
        good = i < job.lost.size() ? piece_name(name, sizeof name, base, job.lost[i] + 1)
                                   : recovery_name(name, sizeof name, base, job.rewrite[i - job.lost.size()] + 1);
        std::string temp;
        int fd = good ? temp_beside(name, &temp) : -1;
        if (fd < 0) {
            std::printf("Could not open output file \"%s\"\n", name);
            good = 0;
            break;
        }
        finals.emplace_back(name);
        temps.push_back(temp);
        (i < job.lost.size() ? job.lost_fd : job.rewrite_fd).push_back(fd);
    }
    good = good && rebuild_pieces(&job);
    for (int fd : job.lost_fd)
        good = close(fd) == 0 && good;
    for (int fd : job.rewrite_fd)
        good = close(fd) == 0 && good;
    for (size_t i = 0; i < temps.size(); i++) {
        if (good && rename(temps[i].c_str(), finals[i].c_str()) != 0) {
            std::printf("Output error: %s\n", std::strerror(errno));
            good = 0;
        }
        if (!good)
            unlink(temps[i].c_str());
    }
    if (good) {
        for (uint32_t unit : job.lost)
            std::printf(REBUILT_TEXT, (long)unit + 1);
        for (uint32_t index : job.rewrite)
            std::printf("Recovery file %lu written anew\n", (unsigned long)index + 1);
        std::printf("The set is whole again.\n");
    }
    recovery_found_free(&found);
    return good ? 0 : 20;
}
