// Drives one headless wkerfa split from the command line, for the benchmark:
// the program runs on the headless display through the test driver, the
// input name, base name and chunk size are typed into its fields, Accept is
// pressed, and the time until the split has returned is printed.
//
//   wkerfa_bench_driver DIRECTORY INPUT BASE CHUNKSIZE
//
// DIRECTORY becomes drive C: and the start directory; INPUT and BASE are
// names in it.
#include <chrono>
#include <cstdio>

#include "bench/driver_fields.h"
#include "platform/dos/dos.h"
#include "platform/win/test_driver.h"
#include "win/shell/shell.h"

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: wkerfa_bench_driver DIRECTORY INPUT BASE CHUNKSIZE\n");
        return 2;
    }
    std::string table = std::string("C=") + argv[1] + ",fixed";
    if (!dos_reset(table.c_str(), argv[1])) {
        std::fprintf(stderr, "wkerfa_bench_driver: %s is no directory\n", argv[1]);
        return 2;
    }
    int task = driver_start(WINMAIN, &module_resources);
    HWND main_window_of_task = driver_main_window(task);
    if (!task || !main_window_of_task) {
        std::fprintf(stderr, "wkerfa_bench_driver: wkerfa did not start\n");
        return 1;
    }
    int reports = 0;
    driver_on_modal([&](const ModalRecord &box) {
        std::fprintf(stderr, "wkerfa: %s", box.text.c_str());
        reports++;
        return IDOK;
    });
    retype(main_window_of_task, 0, argv[2]);
    retype(main_window_of_task, 3, argv[3]);
    retype(main_window_of_task, 1, argv[4]);
    driver_key(VK_TAB);

    auto start = std::chrono::steady_clock::now();
    driver_click(driver_find(5, main_window_of_task));
    auto end = std::chrono::steady_clock::now();
    std::printf("%.3f\n", std::chrono::duration<double>(end - start).count());
    driver_end(task);
    return reports == 0 ? 0 : 1;
}
