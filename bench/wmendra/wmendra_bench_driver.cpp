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
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/driver_fields.h"
#include "platform/dos/dos.h"
#include "platform/win/test_driver.h"

int main(int argc, char **argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: wmendra_bench_driver DIRECTORY PIECE [OUTPUT]\n");
        return 2;
    }
    std::string table = std::string("C=") + argv[1] + ",fixed";
    if (!dos_reset(table.c_str(), argv[1])) {
        std::fprintf(stderr, "wmendra_bench_driver: %s is no directory\n", argv[1]);
        return 2;
    }
    int task = driver_start(WINMAIN, &module_resources);
    HWND main = driver_main_window(task);
    if (!task || !main) {
        std::fprintf(stderr, "wmendra_bench_driver: wmendra did not start\n");
        return 1;
    }
    int reports = 0;
    driver_on_modal([&](const ModalRecord &box) {
        std::fprintf(stderr, "wmendra: %s", box.text.c_str());
        reports++;
        return IDCANCEL;
    });
    // The check of the chosen piece proposes its stored name as the output.
    if (!driver_dblclick_item(driver_find(1, main), argv[2])) {
        std::fprintf(stderr, "wmendra_bench_driver: the input list holds no %s\n", argv[2]);
        return 1;
    }
    if (argc == 4)
        retype(main, 2, argv[3]);

    auto start = std::chrono::steady_clock::now();
    driver_click(driver_find(4, main));
    auto end = std::chrono::steady_clock::now();
    std::printf("%.3f\n", std::chrono::duration<double>(end - start).count());
    driver_end(task);
    return reports == 0 ? 0 : 1;
}
