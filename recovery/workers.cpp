// std::thread workers over an atomic counter of items.
#include "recovery/workers.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

uint32_t worker_count(void)
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void share_out(uint32_t items, uint32_t workers, const std::function<void(uint32_t worker, uint32_t item)> &work)
{
    std::atomic<uint32_t> next{0};
    auto run = [&](uint32_t worker) {
        // fetch_add gives each item to one worker only; the counter ends above items, as every
        // worker draws once too often to learn it is done.
        for (uint32_t item; (item = next.fetch_add(1)) < items;)
            work(worker, item);
    };
    // Without items one worker remains, and it calls nothing.
    workers = std::max(1u, std::min(workers, items));
    std::vector<std::thread> crew;
    crew.reserve(workers);
    for (uint32_t t = 1; t < workers; t++) {
        try {
            crew.emplace_back(run, t);
        } catch (const std::system_error &) {
            // The workers already started and the calling thread draw the remaining items.
            break;
        }
    }
    run(0);
    for (std::thread &t : crew)
        t.join();
}
