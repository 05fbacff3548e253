// The window manager's side of the test driver: the hand-off of the one
// running turn between the driver's thread and the tasks' threads, and the
// hook the driver may run whenever a task's PeekMessage finds nothing.
#pragma once

#include <functional>

#include "platform/win/user/user_internal.h"

void set_driver_mode(bool on);
bool in_driver_mode();
// Task side: give the turn to the driver and wait until it comes back.
void task_yield(Task *t);
// Task side: wait for the first turn; give it back for good when done.
void task_wait_turn(Task *t);
void task_done(Task *t);
// Driver side: let the task run until it gives the turn back.
void run_task_until_yield(Task *t);
// Whether a task would do something if it ran now.
bool task_has_work(Task *t);
bool display_events_waiting();

// A procedure called straight from the test's thread may open a modal loop
// that then waits for input there; `wait` (the driver's) answers it from the
// modal handler and says whether it did. Called from that wait; false when
// the caller is not the test's thread.
void set_driver_wait(std::function<bool()> wait);
bool wait_on_driver_thread();

void set_peek_hook(std::function<void()> hook);
bool peek_hook_set();
void peek_found_nothing(Task *t);
void call_peek_hook();
// While the hook runs, a task that finds its queue empty again gives the
// turn back to the hook's action rather than going on with its work.
bool peek_hook_running();
