// Drives one headless wmendra join from the command line, for the benchmark:
// the program runs on the headless display through the test driver, the
// chosen piece is double-clicked in the input list, the proposed output name
// kept or another typed, Accept is pressed, and the time until the join has
// returned is printed.
//
//   wmendra_bench_driver DIRECTORY PIECE [OUTPUT]
//
// DIRECTORY becomes drive C: and the start directory; PIECE and OUTPUT are
// names in it. Exit status 1 when the join showed any message box.
#include <cstdio>

#include "bench/driver_fields.h"

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: wmendra_bench_driver DIRECTORY PIECE [OUTPUT]\n");
        return 2;
    }
    int task = 0, reports = 0;
    HWND main = start_program("wmendra", argv[1], IDCANCEL, &task, &reports);
    if (!main)
        return task ? 1 : 2;
    // The check of the chosen piece proposes its stored name as the output.
    if (!driver_dblclick_item(driver_find(1, main), argv[2])) {
        std::fprintf(stderr, "wmendra_bench_driver: the input list holds no %s\n", argv[2]);
        return 1;
    }
    if (argc == 4)
        retype(main, 2, argv[3]);

    return time_accept(main, 4, task, &reports);
}
