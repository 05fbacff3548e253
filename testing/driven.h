// The test driver's display: the headless display with the hand-off of the
// one running turn between the test's thread and the tasks' threads. Its
// wait() gives the turn to the test, so a program waits for input on the
// same path as on any display, and its idle() does too while the test has a
// peek hook set. Linked by the test driver only: the programs carry none of
// this.
#pragma once

#include <functional>
#include <memory>

#include "platform/win/user/user_internal.h"

namespace display {

// Made on the test's thread, which becomes the driver's.
std::unique_ptr<Headless> make_driven(int screen_width, int screen_height);

} // namespace display

// Task side: wait for the first turn; give it back for good when done.
void task_wait_turn(Task *t);
void task_done(Task *t);
// Driver side: let the task run until it gives the turn back.
void run_task_until_yield(Task *t);
// Whether a task would do something if it ran now.
bool task_has_work(Task *t);

// A procedure called straight from the test's thread may open a modal loop
// that then waits for input there; `wait` (the driver's) answers it from the
// modal handler and says whether it did.
void set_driver_wait(std::function<bool()> wait);

void set_peek_hook(std::function<void()> hook);
void call_peek_hook();
// While the hook runs, a task that finds its queue empty again gives the
// turn back to the hook's action rather than going on with its work.
bool peek_hook_running();
