// Time per frame of the two soft edges on the reveal masks of a 1920 x 1080
// transition (K = 5, 15, ..., 95, centre (0.5, 0.5), both directions): the
// frei0r module's box feather at several radii and the stand-in ZEB32
// TransformMask feather at several widths, each on one thread.
//
//   build/native/bin/feather_bench --benchmark_repetitions=5
//   build/native/bin/feather_bench --benchmark_filter=Transform
//
// With repetitions, "_min" is the least time of them: on a shared machine
// the other processes only ever add to a run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "frei0r/edge_feather.h"
#include "hostlibs/zeb32/feather_mask.h"
#include "render/fast_mask_sse.h"
#include "render/reveal_frame.h"
#include "shape/curve_tables.h"

namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

// The hard masks the plug-in hands to the host: 0x00 inside the shape, 0xFF outside.
const std::vector<std::vector<std::uint8_t>>& TransitionMasks() {
    static const std::vector<std::vector<std::uint8_t>> masks = [] {
        std::vector<std::vector<std::uint8_t>> built;
        SetCurveKnotCount();
        for (bool reverse : {false, true}) {
            for (std::int32_t percent = 5; percent < 100; percent += 10) {
                EffFrameParams params{};
                params.regionWidth = kWidth;
                params.regionHeight = kHeight;
                params.centerX = 0.5f;
                params.centerY = 0.5f;
                params.options = reverse ? 1u : 0u;
                const std::int32_t progressPercent = reverse ? 100 - percent : percent;
                params.progress = static_cast<float>((progressPercent + 0.5) / 100.0);
                std::vector<std::uint8_t> mask(kPixels);
                BuildFastRevealMaskSse(SetupRevealFrame(params), mask.data());
                built.push_back(std::move(mask));
            }
        }
        return built;
    }();
    return masks;
}

template <typename Feather>
void TimeOverMasks(benchmark::State& state, Feather feather) {
    const auto& masks = TransitionMasks();
    double total = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::vector<std::uint8_t>& mask : masks) feather(mask.data());
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
        frames += std::int64_t(masks.size());
    }
    state.counters["ms_per_frame"] = total / double(frames) * 1e3;
}

void BoxFeather(benchmark::State& state) {
    const std::int32_t radius = std::int32_t(state.range(0));
    std::vector<std::uint8_t> target(kPixels), scratch(kPixels);
    std::vector<std::uint32_t> columnSums(kWidth);
    TimeOverMasks(state, [&](const std::uint8_t* mask) {
        FeatherMask(mask, target.data(), scratch.data(), columnSums.data(), kWidth, kHeight, radius);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    });
}

// range(0) is maskParam, range(1) the options byte (0x00 linear, 0x40 smoothstep).
void TransformFeather(benchmark::State& state) {
    const std::int32_t maskParam = std::int32_t(state.range(0));
    const std::uint32_t options = std::uint32_t(state.range(1));
    std::vector<std::uint8_t> target(kPixels);
    TimeOverMasks(state, [&](const std::uint8_t* mask) {
        FeatherMaskOutline(mask, target.data(), kWidth, kHeight, maskParam, options);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    });
}

double Least(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

// 2 and 5 are softness 0.05 and 0.1 at 1080p (a twentieth of the shorter
// side at full softness), 27 and 54 are 0.5 and 1.
BENCHMARK(BoxFeather)->ArgName("radius")->Arg(2)->Arg(5)->Arg(27)->Arg(54)->Arg(135)->Arg(270)->ComputeStatistics("min", Least)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TransformFeather)
    ->ArgNames({"maskParam", "options"})
    ->Args({2, 0x00})
    ->Args({6, 0x00})
    ->Args({6, 0x40})
    ->Args({16, 0x00})
    ->Args({32, 0x00})
    ->ComputeStatistics("min", Least)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
