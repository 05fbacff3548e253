// The process entry of a window program: lets the program read its options,
// opens the X11 display named by DISPLAY, or the headless display when KERFA_HEADLESS=1 asks for it (tests
// and benchmarks), makes the program's instance from its module, calls its
// WINMAIN with the command line and exits with WINMAIN's result. Without a
// usable display the program says so and ends at once: falling back to the
// headless display would leave a user before a program nobody can see.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/rtl.h"
#include "platform/win/kernel/process_heap.h"
#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"

namespace {

int open_display()
{
    const char *headless = std::getenv("KERFA_HEADLESS");
    if (headless && std::strcmp(headless, "1") == 0) {
        use_headless(display::make_headless(640, 480));
        return 1;
    }
    if (std::unique_ptr<display::Display> x11 = display::make_x11()) {
        use_display(std::move(x11));
        return 1;
    }
    const char *name = std::getenv("DISPLAY");
    std::fprintf(stderr, "%s: cannot open display \"%s\"\n", program_name(&module_resources).c_str(),
                 name && *name ? name : "(unset)");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    rtl_open_standard_streams();
    process_heap_setup();
    int status;
    if (!program_arguments(&argc, argv, &status))
        return status;
    if (!open_display())
        return 1;
    HINSTANCE previous = 0;
    Instance *inst = instance_new(&module_resources, &previous);
    Task task;
    task.number = 1;
    task.instance = inst;
    task.started = true;
    inst->task = &task;
    set_current_task(&task);
    std::string cmdline;
    for (int i = 1; i < argc; i++) {
        if (i > 1)
            cmdline += ' ';
        cmdline += argv[i];
    }
    int result = WINMAIN(inst->handle, previous, cmdline.data(), SW_SHOWNORMAL);
    destroy_task_windows(&task);
    the_display()->flush();
    return result;
}
