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

#include "feather/edge_feather.h"
#include "frei0r/weighted_mix.h"
#include "hostlibs/zeb32/feather_mask.h"
#include "render/build_mask.h"

namespace {

constexpr std::int32_t kWidth = 1920;
constexpr std::int32_t kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

// The hard masks the plug-in hands to the host: 0x00 inside the shape, 0xFF outside.
const std::vector<std::vector<std::uint8_t>>& TransitionMasks() {
    static const std::vector<std::vector<std::uint8_t>> masks = [] {
        std::vector<std::vector<std::uint8_t>> built;
        for (bool reverse : {false, true}) {
            for (std::int32_t percent = 5; percent < 100; percent += 10) {
                const std::int32_t progressPercent = reverse ? 100 - percent : percent;
                const float progress = static_cast<float>((progressPercent + 0.5) / 100.0);
                std::vector<std::uint8_t> mask(kPixels);
                BuildMask(kFastSseKernel, MaskRequest{kWidth, kHeight, progress, 0.5f, 0.5f, reverse}, mask.data());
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

// The same in place, as the MLT service calls it: the tiles far from the
// outline are not copied. Each frame is feathered right after a fresh copy
// of its hard mask is written, as the service's mask is; only the feather
// is timed.
void BoxFeatherInPlace(benchmark::State& state) {
    const std::int32_t radius = std::int32_t(state.range(0));
    const auto& masks = TransitionMasks();
    std::vector<std::uint8_t> mask(kPixels), scratch(kPixels);
    std::vector<std::uint32_t> columnSums(kWidth);
    double total = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        double elapsed = 0.0;
        for (const std::vector<std::uint8_t>& hard : masks) {
            std::copy(hard.begin(), hard.end(), mask.begin());
            benchmark::ClobberMemory();
            const auto start = std::chrono::steady_clock::now();
            FeatherMask(mask.data(), mask.data(), scratch.data(), columnSums.data(), kWidth, kHeight, radius);
            benchmark::DoNotOptimize(mask.data());
            benchmark::ClobberMemory();
            elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.SetIterationTime(elapsed);
        total += elapsed;
        frames += std::int64_t(masks.size());
    }
    state.counters["ms_per_frame"] = total / double(frames) * 1e3;
}

// The frei0r module's blend of two RGBA frames under the masks, hard
// (radius 0) or feathered: how much more a soft edge costs in the blend.
void SoftEdgeMix(benchmark::State& state) {
    const std::int32_t radius = std::int32_t(state.range(0));
    std::vector<std::uint8_t> outgoing(kPixels * 4), incoming(kPixels * 4), output(kPixels * 4);
    for (std::size_t k = 0; k < outgoing.size(); ++k) {
        outgoing[k] = std::uint8_t(k * 7);
        incoming[k] = std::uint8_t(k * 13 + 5);
    }
    std::vector<std::vector<std::uint8_t>> weights;
    std::vector<std::uint8_t> scratch(kPixels);
    std::vector<std::uint32_t> columnSums(kWidth);
    for (const std::vector<std::uint8_t>& mask : TransitionMasks()) {
        std::vector<std::uint8_t> feathered(mask);
        if (radius > 0) {
            FeatherMask(mask.data(), feathered.data(), scratch.data(), columnSums.data(), kWidth, kHeight, radius);
        }
        weights.push_back(std::move(feathered));
    }
    std::size_t next = 0;
    TimeOverMasks(state, [&](const std::uint8_t*) {
        MixByWeight(outgoing.data(), incoming.data(), weights[next].data(), output.data(), kWidth, kHeight);
        next = (next + 1) % weights.size();
        benchmark::DoNotOptimize(output.data());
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

// The module's radius is half the soft edge's width: at 1080p, 27, 54, 135
// and 270 are soft edges of 0.05, 0.1, 0.25 and 0.5 (the widest) of the
// shorter side; 2 and 5 are ramps of 5 and 11 pixels.
BENCHMARK(BoxFeather)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(5)
    ->Arg(27)
    ->Arg(54)
    ->Arg(135)
    ->Arg(270)
    ->ComputeStatistics("min", Least)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BoxFeatherInPlace)
    ->ArgName("radius")
    ->Arg(2)
    ->Arg(27)
    ->Arg(270)
    ->ComputeStatistics("min", Least)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SoftEdgeMix)
    ->ArgName("radius")
    ->Arg(0)
    ->Arg(27)
    ->Arg(270)
    ->ComputeStatistics("min", Least)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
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
