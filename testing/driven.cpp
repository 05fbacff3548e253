// The test driver's display: the headless display, and the hand-off between
// the test driver's thread and the tasks' threads: one turn, passed under a
// mutex, so exactly one thread runs the layer and the program at any time.
// A task that waits for input gives the turn back; so does one whose
// PeekMessage finds nothing while the test's peek hook is set.
#include "testing/driven.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Never destroyed: task threads that did not end stay waiting on them.
std::mutex &baton = *new std::mutex;
std::condition_variable &turn_changed = *new std::condition_variable;
Task *turn = nullptr; // the task whose thread may run; null: the driver's
std::function<void()> peek_hook;
bool in_peek_hook = false;
std::function<bool()> driver_wait;
std::thread::id driver_thread;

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

bool display_events_waiting()
{
    display::Headless *h = nullptr;
    return system_headless(&h) && h->pending() > 0;
}

class DrivenDisplay : public display::Headless {
public:
    DrivenDisplay(int w, int h) : inner_(display::make_headless(w, h)) { driver_thread = std::this_thread::get_id(); }

    int screen_width() override { return inner_->screen_width(); }
    int screen_height() override { return inner_->screen_height(); }
    int create_surface(const display::Surface *s, int x, int y, const char *title, bool decorated) override
    {
        return inner_->create_surface(s, x, y, title, decorated);
    }
    void destroy_surface(int id) override { inner_->destroy_surface(id); }
    void surface_changed(int id, const display::Surface *s, int x, int y) override
    {
        inner_->surface_changed(id, s, x, y);
    }
    void set_title(int id, const char *title) override { inner_->set_title(id, title); }
    void show(int id, bool visible) override { inner_->show(id, visible); }
    void iconify(int id) override { inner_->iconify(id); }
    void raise_and_focus(int id) override { inner_->raise_and_focus(id); }
    void present(int id, const display::Rect &changed) override { inner_->present(id, changed); }
    void flush() override {}
    bool poll(display::Event *event) override { return inner_->poll(event); }
    uint32_t now() override { return inner_->now(); }
    void inject(const display::Event &event) override { inner_->inject(event); }
    void advance(uint32_t ms) override { inner_->advance(ms); }
    void set_time(uint32_t ms) override { inner_->set_time(ms); }
    void follow_real_time() override { inner_->follow_real_time(); }
    int pending() override { return inner_->pending(); }

    // A task's wait gives the turn to the test until the task has something
    // to do. On the test's own thread only the modal handler can answer; the
    // wait then ends with no event, so that the modal loop looks again.
    bool wait(display::Event *event, int) override
    {
        if (std::this_thread::get_id() == driver_thread) {
            if (!driver_wait || !driver_wait()) {
                std::fprintf(stderr, "test driver: a modal loop waits for input on the test's own thread and "
                                     "nothing answers it; act through the driver's input calls instead of "
                                     "calling the procedure\n");
                std::abort();
            }
            *event = display::Event();
            return true;
        }
        if (Task *t = current_task())
            task_yield(t);
        return poll(event);
    }

    bool idle() override
    {
        Task *t = current_task();
        if (!peek_hook || !t || std::this_thread::get_id() == driver_thread)
            return false;
        t->at_peek = true;
        task_yield(t);
        return true;
    }

private:
    std::unique_ptr<display::Headless> inner_;
};

} // namespace

std::unique_ptr<display::Headless> display::make_driven(int screen_width, int screen_height)
{
    return std::make_unique<DrivenDisplay>(screen_width, screen_height);
}

void set_driver_wait(std::function<bool()> wait)
{
    driver_wait = std::move(wait);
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
           display_events_waiting() || timer_wait_ms(t) == 0;
}

void set_peek_hook(std::function<void()> hook)
{
    peek_hook = std::move(hook);
}

bool peek_hook_running()
{
    return in_peek_hook;
}

void call_peek_hook()
{
    if (!peek_hook || in_peek_hook)
        return;
    in_peek_hook = true;
    peek_hook();
    in_peek_hook = false;
}
