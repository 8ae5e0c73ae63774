// The MLT service's frame-mix kernels beside their plain twins, over one
// 1080p row: ChunkAllOf on its 60 chunks of weights, MixEightPairs on its
// 120 steps of 4:2:2 pairs.
//
//   build/native/bin/frame_mix_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "mlt/mix_kernels.h"

namespace {

constexpr std::size_t kRowPixels = 1920;

// The fixed seed gives the same bytes in each run, so a kernel and its plain twin start from
// identical rows.
std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) byte = std::uint8_t(random());
    return bytes;
}

template <bool (*AllOf)(const std::uint8_t*, std::uint8_t)>
void BM_ChunkAllOf(benchmark::State& state) {
    // A row of one full weight: every chunk is read whole.
    const std::vector<std::uint8_t> weights(kRowPixels, 0xFF);
    for (auto _ : state) {
        int same = 0;
        // 60 chunks to a row make a chunk 32 pixels; the true answers are counted only so that
        // DoNotOptimize has a result that keeps the calls alive.
        for (std::size_t at = 0; at + kChunkPixels <= kRowPixels; at += kChunkPixels)
            same += AllOf(weights.data() + at, 0xFF);
        benchmark::DoNotOptimize(same);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kRowPixels));
}

template <void (*Mix)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*)>
void BM_MixEightPairs(benchmark::State& state) {
    // Mix takes this row through its writable pointer and nothing refills it, so whatever one
    // iteration leaves here is the input of the next.
    std::vector<std::uint8_t> outgoing = RandomBytes(kRowPixels * 2, 1);
    const std::vector<std::uint8_t> incoming = RandomBytes(kRowPixels * 2, 2);
    const std::vector<std::uint8_t> weights = RandomBytes(kRowPixels, 3);
    for (auto _ : state) {
        // A 4:2:2 pixel has two bytes but one weight: the second of the 120 steps starts at pixel
        // 16, which is byte 32 of both rows and byte 16 of the weights.
        for (std::size_t pixel = 0; pixel + 2 * kStepPairs <= kRowPixels; pixel += 2 * kStepPairs)
            Mix(outgoing.data() + pixel * 2, incoming.data() + pixel * 2, weights.data() + pixel);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kRowPixels));
}

BENCHMARK_TEMPLATE(BM_ChunkAllOf, ChunkAllOf)->Name("ChunkAllOf");
BENCHMARK_TEMPLATE(BM_ChunkAllOf, ChunkAllOfPortably)->Name("ChunkAllOfPortably");
BENCHMARK_TEMPLATE(BM_MixEightPairs, MixEightPairs)->Name("MixEightPairs");
BENCHMARK_TEMPLATE(BM_MixEightPairs, MixEightPairsPortably)->Name("MixEightPairsPortably");

}  // namespace

BENCHMARK_MAIN();
