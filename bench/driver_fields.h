// What the benchmark drivers of the window programs share: the program
// started on the headless display over a directory that is drive C:, its
// reports counted, text typed into its fields the way a user replaces what a
// field held, and the time from the Accept click until the work returned.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/dos/dos.h"
#include "testing/test_driver.h"

// Starts the program with directory as drive C: and the start directory;
// every report is printed to standard error, counted in *reports and
// answered with answer. The main window, or 0 after a message saying why
// (*task then 0 when the directory is none).
inline HWND start_program(const char *program, const char *directory, int answer, int *task, int *reports)
{
    *task = 0;
    std::string table = std::string("C=") + directory + ",fixed";
    if (!dos_reset(table.c_str(), directory)) {
        std::fprintf(stderr, "%s_bench_driver: %s is no directory\n", program, directory);
        return 0;
    }
    // Paced as on a desktop: repaints of the progress bars follow the clock.
    driver_follow_real_time();
    *task = driver_start(WINMAIN, &module_resources);
    HWND main = *task ? driver_main_window(*task) : 0;
    if (!main) {
        std::fprintf(stderr, "%s_bench_driver: %s did not start\n", program, program);
        return 0;
    }
    *reports = 0;
    driver_on_modal([program, answer, reports](const ModalRecord &box) {
        std::fprintf(stderr, "%s: %s", program, box.text.c_str());
        (*reports)++;
        return answer;
    });
    return main;
}

// Clicks Accept, prints the seconds until the work returned, ends the
// program; the exit status: 0 when no report was made.
inline int time_accept(HWND main, int accept_id, int task, const int *reports)
{
    auto start = std::chrono::steady_clock::now();
    driver_click(driver_find(accept_id, main));
    auto end = std::chrono::steady_clock::now();
    std::printf("%.3f\n", std::chrono::duration<double>(end - start).count());
    driver_end(task);
    return *reports == 0 ? 0 : 1;
}

inline void retype(HWND main, int id, const char *text)
{
    driver_click(driver_find(id, main));
    driver_key(VK_END);
    driver_key(VK_HOME, DRIVER_SHIFT);
    driver_type(text);
}
