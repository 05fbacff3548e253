// Times the keys of a headless window program in a folder, for the
// benchmark: the program runs on the headless display through the test
// driver over DIRECTORY (drive C: and the start directory), NAME is typed
// into a name field key by key, and the milliseconds each key took until the
// program waited again are printed (median and largest), then those of the
// check that runs when the typing pauses. Message boxes are answered (and
// told on standard error).
//
//   wkerfa_keys_driver DIRECTORY FIELD NAME     (and wmendra_keys_driver)
//
// FIELD is the id of the name field (0 is the input's in both programs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/driver_fields.h"
#include "win/shell/shell.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: keys_bench_driver DIRECTORY FIELD NAME\n");
        return 2;
    }
    int task = 0, reports = 0;
    auto started = std::chrono::steady_clock::now();
    HWND main = start_program("keys", argv[1], IDOK, &task, &reports);
    if (!main)
        return task ? 1 : 2;
    double start_ms = ms_since(started);
    HWND field = driver_find(std::atoi(argv[2]), main);
    driver_click(field);
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    std::vector<double> keys;
    for (const char *c = argv[3]; *c; c++) {
        char one[2] = {*c, 0};
        auto before = std::chrono::steady_clock::now();
        driver_type(one);
        keys.push_back(ms_since(before));
    }
    auto before = std::chrono::steady_clock::now();
    driver_advance(CHECK_PAUSE_MS);
    double check_ms = ms_since(before);
    if (std::getenv("KEYS_EACH"))
        for (double k : keys)
            std::fprintf(stderr, "%.1f ", k);
    std::sort(keys.begin(), keys.end());
    std::printf("%.1f %.1f %.1f %.1f\n", start_ms, keys[keys.size() / 2], keys.back(), check_ms);
    driver_end(task);
    // A name that is no piece is reported; that is part of what is timed.
    return 0;
}
