// Work shared out among every core: the one place where the recovery code
// starts threads. The items are handed out in order as workers come free;
// a worker that cannot be started leaves its share to the others.
#pragma once

#include <cstdint>
#include <functional>

// The workers a run may start: the processor's cores.
uint32_t worker_count(void);

// Calls work(worker, item) for every item from 0 to items - 1, at most
// workers of them at once (worker counts from 0), and returns when all are
// done. The calling thread is worker 0.
void share_out(uint32_t items, uint32_t workers, const std::function<void(uint32_t worker, uint32_t item)> &work);
