// Looks for base.r01 onwards, up to the count the first readable one gives
// (or the first missing name while none has been read), and reads each one's
// description through the recovery format, skipping its parity.
#include "join/recovery_list.h"

#include <cstdio>
#include <cstring>

#include "format/byte_io.h"
#include "format/recovery.h"

namespace {

// Before any recovery file is read, the names probed for one.
constexpr unsigned long PROBE = 99;

} // namespace

void print_recovery_files(const char *base)
{
    struct recovery_file first = {};
    int known = 0;
    unsigned long expected = PROBE, found = 0, usable = 0;
    for (unsigned long number = 1; number <= expected; number++) {
        char name[4096];
        if (!recovery_name(name, sizeof name, base, (uint32_t)number))
            break;
        struct byte_source input;
        if (!source_open(&input, name)) {
            if (known)
                std::printf("Recovery file %-24s missing\n", name);
            continue;
        }
        struct recovery_file file;
        int read = read_recovery(&input, 0, &file);
        source_close(&input);
        found++;
        const char *verdict = "damaged";
        if (read == RECOVERY_NOT_RECOVERY) {
            verdict = "not a recovery file";
        } else if (read == RECOVERY_READ) {
            if (!known) {
                first = file;
                file = {};
                known = 1;
                expected = first.set.recovery_count;
                verdict = "fits";
                usable++;
            } else if (same_recovery_set(&first, &file) && file.index + 1 == number) {
                verdict = "fits";
                usable++;
            } else {
                verdict = "damaged or of another set";
            }
        }
        std::printf("Recovery file %-24s %s\n", name, verdict);
        recovery_file_free(&file);
    }
    if (found == 0)
        return;
    if (known)
        std::printf("Recovery files: %lu of %lu usable; any %lu lost piece%s can be rebuilt\n", usable, expected,
                    usable, usable == 1 ? "" : "s");
    else
        std::printf("Recovery files: none usable\n");
    recovery_file_free(&first);
}
