// The process entry of a window program: opens the X11 display when one
// can be opened (DISPLAY set and reachable) and the headless display
// otherwise, makes the program's instance from its module, calls its
// WINMAIN with the command line and exits with WINMAIN's result.
#include <string>

#include "platform/win/user/instance.h"
#include "platform/win/user/user_internal.h"
#include "platform/dos/rtl.h"

int main(int argc, char **argv)
{
    rtl_open_standard_streams();
    if (std::unique_ptr<display::Display> x11 = display::make_x11())
        use_display(std::move(x11));
    else
        use_headless(display::make_headless(640, 480));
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
