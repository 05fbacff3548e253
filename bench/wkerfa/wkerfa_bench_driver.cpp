// Drives one headless wkerfa split from the command line, for the benchmark:
// the program runs on the headless display through the test driver, the
// input name, base name and chunk size are typed into its fields, Accept is
// pressed, and the time until the split has returned is printed.
//
//   wkerfa_bench_driver DIRECTORY INPUT BASE CHUNKSIZE
//
// DIRECTORY becomes drive C: and the start directory; INPUT and BASE are
// names in it.
#include <cstdio>

#include "bench/driver_fields.h"
#include "testing/test_driver.h"
#include "win/shell/shell.h"

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: wkerfa_bench_driver DIRECTORY INPUT BASE CHUNKSIZE\n");
        return 2;
    }
    int task = 0, reports = 0;
    HWND main_window_of_task = start_program("wkerfa", argv[1], IDOK, &task, &reports);
    if (!main_window_of_task)
        return task ? 1 : 2;
    retype(main_window_of_task, 0, argv[2]);
    retype(main_window_of_task, 3, argv[3]);
    retype(main_window_of_task, 1, argv[4]);
    driver_key(VK_TAB);

    return time_accept(main_window_of_task, 5, task, &reports);
}
