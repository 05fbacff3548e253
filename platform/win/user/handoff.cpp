// The hand-off between the test driver's thread and the tasks' threads:
// one turn, passed under a mutex, so exactly one thread runs the layer and
// the program at any time; and the hook the driver may run whenever a task's
// PeekMessage finds nothing.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/win/user/driver_hooks.h"

namespace {

// Never destroyed: task threads that did not end stay waiting on them.
std::mutex &baton = *new std::mutex;
std::condition_variable &turn_changed = *new std::condition_variable;
Task *turn = nullptr; // the task whose thread may run; null: the driver's
bool driver_mode = false;
std::function<void()> peek_hook;
bool in_peek_hook = false;
std::function<bool()> driver_wait;
std::thread::id driver_thread;

} // namespace

void set_driver_wait(std::function<bool()> wait)
{
    driver_wait = std::move(wait);
    driver_thread = std::this_thread::get_id();
}

bool wait_on_driver_thread()
{
    if (!driver_mode || std::this_thread::get_id() != driver_thread)
        return false;
    if (!driver_wait || !driver_wait()) {
        std::fprintf(stderr, "test driver: a modal loop waits for input on the test's own thread and nothing "
                             "answers it; act through the driver's input calls instead of calling the procedure\n");
        std::abort();
    }
    return true;
}

void set_driver_mode(bool on)
{
    driver_mode = on;
}

bool in_driver_mode()
{
    return driver_mode;
}

void task_yield(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    t->waiting = true;
    turn = nullptr;
    turn_changed.notify_all();
    turn_changed.wait(lock, [&] { return turn == t; });
    t->waiting = false;
    t->resume = false;
    set_current_task(t);
}

void task_wait_turn(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    turn_changed.wait(lock, [&] { return turn == t; });
    set_current_task(t);
}

void task_done(Task *t)
{
    std::unique_lock<std::mutex> lock(baton);
    t->finished = true;
    turn = nullptr;
    set_current_task(nullptr);
    turn_changed.notify_all();
}

void run_task_until_yield(Task *t)
{
    // The driver's thread may itself be inside a procedure of a task (a
    // modal loop the test opened): it is that task again when the turn comes
    // back.
    Task *caller = current_task();
    Instance *caller_instance = current_instance();
    std::unique_lock<std::mutex> lock(baton);
    turn = t;
    turn_changed.notify_all();
    turn_changed.wait(lock, [&] { return turn == nullptr; });
    set_current_task(caller);
    set_current_instance(caller_instance);
}

bool task_has_work(Task *t)
{
    if (!t->started)
        return true;
    if (t->finished)
        return false;
    if (!t->waiting)
        return true;
    return t->resume || !t->posted.empty() || !t->input.empty() || t->quit || next_to_paint(t) ||
           display_events_waiting();
}

bool display_events_waiting()
{
    display::Headless *h = nullptr;
    return system_headless(&h) && h->pending() > 0;
}

void set_peek_hook(std::function<void()> hook)
{
    peek_hook = std::move(hook);
}

bool peek_hook_set()
{
    return driver_mode && peek_hook;
}

bool peek_hook_running()
{
    return in_peek_hook;
}

void peek_found_nothing(Task *t)
{
    if (!peek_hook_set())
        return;
    t->at_peek = true;
    task_yield(t);
}

void call_peek_hook()
{
    if (!peek_hook || in_peek_hook)
        return;
    in_peek_hook = true;
    peek_hook();
    in_peek_hook = false;
}
