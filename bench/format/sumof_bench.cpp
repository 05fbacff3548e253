// The data checksum's speed in bytes per second: sumof over the block sizes
// that the programs move (a small piece, the full transfer size) and over
// blocks beyond the caches, next to a plain byte loop for scale.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "format/stuff.h"

namespace {

std::vector<uint8_t> noise(size_t length)
{
    std::mt19937 random(1);
    std::vector<uint8_t> data(length);
    for (uint8_t &b : data)
        b = (uint8_t)random();
    return data;
}

void bench_sumof(benchmark::State &state)
{
    std::vector<uint8_t> data = noise((size_t)state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(sumof(data.data(), (uint32_t)data.size()));
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

// The same sum one byte at a time, kept from being vectorised.
void bench_plain_loop(benchmark::State &state)
{
    std::vector<uint8_t> data = noise((size_t)state.range(0));
    for (auto _ : state) {
        uint32_t sum = 0;
        for (uint8_t b : data) {
            sum += b;
            benchmark::DoNotOptimize(sum);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(bench_sumof)->Arg(940)->Arg(32767)->Arg(1 << 20)->Arg(64 << 20);
BENCHMARK(bench_plain_loop)->Arg(32767)->Arg(64 << 20);

BENCHMARK_MAIN();
