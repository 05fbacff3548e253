// The headless display: surfaces live only in memory, input events come
// from inject() (the test driver), and the clock moves only when told, so a
// run is the same every time (unless told to follow real time, as a
// benchmark does). present() has nothing to show.
#include <chrono>
#include <deque>
#include <thread>

#include "platform/win/display/display.h"

namespace display {

namespace {

class HeadlessDisplay : public Headless {
public:
    HeadlessDisplay(int w, int h) : width_(w), height_(h) {}

    int screen_width() override { return width_; }
    int screen_height() override { return height_; }
    int create_surface(const Surface *, int, int, const char *, bool) override { return ++last_id_; }
    void destroy_surface(int) override {}
    void surface_changed(int, const Surface *, int, int) override {}
    void set_title(int, const char *) override {}
    void show(int, bool) override {}
    // Only the test driver opens the icon again (a restored event).
    void iconify(int id) override
    {
        Event e;
        e.type = EventType::iconified;
        e.surface = id;
        inject(e);
    }
    void raise_and_focus(int) override {}
    void present(int, const Rect &) override {}
    void flush() override {}

    bool poll(Event *event) override
    {
        if (events_.empty())
            return false;
        *event = events_.front();
        events_.pop_front();
        return true;
    }

    // Nothing but inject() brings an event; a program on this display
    // without the test driver just waits, without spinning.
    bool wait(Event *event, int timeout_ms) override
    {
        if (poll(event))
            return true;
        if (timeout_ms != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms < 0 ? 100 : timeout_ms));
        return false;
    }
    uint32_t now() override
    {
        if (!real_)
            return clock_;
        auto passed = std::chrono::steady_clock::now() - real_start_;
        return clock_ + (uint32_t)std::chrono::duration_cast<std::chrono::milliseconds>(passed).count();
    }

    void inject(const Event &event) override
    {
        events_.push_back(event);
        events_.back().time = clock_;
    }
    void advance(uint32_t ms) override { clock_ += ms; }
    void set_time(uint32_t ms) override
    {
        clock_ = ms;
        real_start_ = std::chrono::steady_clock::now();
    }
    void follow_real_time() override
    {
        real_ = true;
        real_start_ = std::chrono::steady_clock::now();
    }
    int pending() override { return (int)events_.size(); }

private:
    int width_, height_;
    int last_id_ = 0;
    uint32_t clock_ = 1000;
    bool real_ = false;
    std::chrono::steady_clock::time_point real_start_;
    std::deque<Event> events_;
};

} // namespace

std::unique_ptr<Headless> make_headless(int screen_width, int screen_height)
{
    return std::make_unique<HeadlessDisplay>(screen_width, screen_height);
}

} // namespace display
