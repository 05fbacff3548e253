// The erasure code's speed in data bytes per second, on every core: making
// the recovery streams of the sets that the whole-program benchmark splits
// (10 streams with 1, 100 with 10, 1,000 with 50) over one stretch of
// each, and rebuilding as many lost streams as there are recovery streams.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "recovery/erasure_code.h"

namespace {

struct set {
    std::vector<std::vector<uint8_t>> streams;
    std::vector<const uint8_t *> in;
    std::vector<uint8_t *> out;
};

// k + n streams of length bytes; in the first k, out the last n.
set make_set(uint32_t k, uint32_t n, uint32_t length)
{
    std::mt19937 random(1);
    set s;
    s.streams.assign(k + n, std::vector<uint8_t>(length));
    for (auto &stream : s.streams)
        for (uint8_t &b : stream)
            b = (uint8_t)random();
    for (uint32_t i = 0; i < k; i++)
        s.in.push_back(s.streams[i].data());
    for (uint32_t i = k; i < k + n; i++)
        s.out.push_back(s.streams[i].data());
    return s;
}

// The stretch of each stream: 64 MiB of data in all.
uint32_t stretch(uint32_t k)
{
    return (uint32_t)((64u << 20) / k) / EC_BLOCK * EC_BLOCK;
}

void bench_encode(benchmark::State &state)
{
    uint32_t k = (uint32_t)state.range(0), n = (uint32_t)state.range(1), length = stretch(k);
    set s = make_set(k, n, length);
    std::vector<uint32_t> rows(n);
    for (uint32_t r = 0; r < n; r++)
        rows[r] = r;
    ec_product *encoder = ec_encoder(k, rows.data(), n);
    for (auto _ : state)
        benchmark::DoNotOptimize(ec_run(encoder, length, s.in.data(), s.out.data()));
    ec_free(encoder);
    state.SetBytesProcessed((int64_t)state.iterations() * k * length);
}

// The n first data streams lost: the rest and the n recovery streams in.
void bench_rebuild(benchmark::State &state)
{
    uint32_t k = (uint32_t)state.range(0), n = (uint32_t)state.range(1), length = stretch(k);
    set s = make_set(k, n, length);
    std::vector<uint32_t> lost(n), rows(n);
    for (uint32_t i = 0; i < n; i++)
        lost[i] = rows[i] = i;
    std::vector<const uint8_t *> in(s.in.begin() + n, s.in.end());
    for (uint8_t *p : s.out)
        in.push_back(p);
    std::vector<uint8_t *> out;
    for (uint32_t i = 0; i < n; i++)
        out.push_back(s.streams[i].data());
    ec_product *rebuilder = ec_rebuilder(k, lost.data(), n, rows.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(ec_run(rebuilder, length, in.data(), out.data()));
    ec_free(rebuilder);
    state.SetBytesProcessed((int64_t)state.iterations() * k * length);
}

} // namespace

BENCHMARK(bench_encode)->Args({10, 1})->Args({100, 10})->Args({1000, 50})->UseRealTime();
BENCHMARK(bench_rebuild)->Args({10, 1})->Args({100, 10})->Args({1000, 50})->UseRealTime();

BENCHMARK_MAIN();
