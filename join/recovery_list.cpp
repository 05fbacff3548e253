// The listing of a set's recovery files, from what the rebuild finds of
// them (recovery/set_check.h): one line or object per file looked at, then
// how many are usable and so how many lost pieces can be rebuilt.
#include "join/recovery_list.h"

#include <cstdio>

#include "format/recovery.h"
#include "join/json_writer.h"
#include "recovery/set_check.h"

namespace {

const char *const verdicts[] = {"missing", "fits", "damaged or of another set", "not a recovery file"};
const char *const states[] = {"missing", "fits", "damaged", "not_recovery"};

// The recovery files of base; 0 when there are none to show (or they
// could not be read, reported).
int found_files(const char *base, struct recovery_found *found)
{
    if (!find_recovery_files(base, found)) {
        std::printf("Recovery files: could not be read\n");
        return 0;
    }
    return found->present > 0;
}

} // namespace

void print_recovery_files(const char *base)
{
    struct recovery_found found;
    if (found_files(base, &found)) {
        for (size_t i = 0; i < found.files.size(); i++) {
            char name[4096];
            if (recovery_name(name, sizeof name, base, (uint32_t)i + 1))
                std::printf("Recovery file %-24s %s\n", name, verdicts[found.files[i]]);
        }
        unsigned long usable = (unsigned long)found.rows.size();
        if (found.expected)
            std::printf("Recovery files: %lu of %lu usable; any %lu lost piece%s can be rebuilt\n", usable,
                        (unsigned long)found.expected, usable, usable == 1 ? "" : "s");
        else
            std::printf("Recovery files: none usable\n");
    }
    recovery_found_free(&found);
}

void json_recovery_files(struct json_writer *json, const char *base)
{
    struct recovery_found found;
    if (!found_files(base, &found)) {
        json_null(json, "recovery");
        recovery_found_free(&found);
        return;
    }
    json_open_object(json, "recovery");
    json_open_array(json, "files");
    for (size_t i = 0; i < found.files.size(); i++) {
        char name[4096];
        if (!recovery_name(name, sizeof name, base, (uint32_t)i + 1))
            continue;
        json_open_object(json, nullptr);
        json_number(json, "number", i + 1);
        json_string(json, "file", name);
        json_string(json, "state", states[found.files[i]]);
        json_close_object(json);
    }
    json_close_array(json);
    if (found.expected)
        json_number(json, "expected", found.expected);
    else
        json_null(json, "expected");
    json_number(json, "usable", found.rows.size());
    json_number(json, "rebuilds", found.rows.size());
    json_close_object(json);
    recovery_found_free(&found);
}
