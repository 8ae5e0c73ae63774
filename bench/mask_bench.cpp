// Mask time per frame of the fast kernels and the per-pixel evaluation on
// both renderers, over a whole transition (K = 1 ... 99), with a memset of
// the mask's size as the floor. After the runs a summary table gives the
// ratios.
//
//   build/native/bin/reveal_bench                 everything (about a minute)
//   build/native/bin/reveal_bench --benchmark_filter=Fast
//
// The per-pixel evaluation takes every 7th percent (1, 8, ..., 99) at
// 1920 x 1080 and every 14th (1, 15, ..., 99) at 3840 x 2160, once each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "render/build_mask.h"

namespace {

struct Size {
    std::int32_t width;
    std::int32_t height;
};
struct Centre {
    float x;
    float y;
};

constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};
constexpr Centre kCentres[] = {{0.5f, 0.5f}, {0.1f, 0.85f}};
constexpr bool kReverse[] = {false, true};

// The reveal percent K for progress just above K / 100.
MaskRequest RequestAt(Size size, Centre centre, bool reverse, std::int32_t percent) {
    // The added half keeps progress midway between two whole percents, where float rounding cannot
    // carry it across one: percent 30 gives 0.305, or 0.705 in reverse.
    const std::int32_t progressPercent = reverse ? 100 - percent : percent;
    const float progress = static_cast<float>((progressPercent + 0.5) / 100.0);
    return MaskRequest{size.width, size.height, progress, centre.x, centre.y, reverse};
}

// Steps of 1, 7 and 14 all divide 98, so each list ends exactly on 99, with 99, 15 and 8 entries.
std::vector<std::int32_t> Percents(std::int32_t step) {
    std::vector<std::int32_t> percents;
    for (std::int32_t k = 1; k <= 99; k += step) percents.push_back(k);
    return percents;
}

std::int32_t PerPixelStep(Size size) { return size.width > 1920 ? 14 : 7; }

// Seconds per frame of every run, for the summary.
using RunKey = std::tuple<int, int, int, bool, int>;  // renderer, evaluation or -1 memset, size, reverse, centre
// Filled by the benchmark functions and read by PrintSummary. The library may call a function
// several times, to settle its iteration count or for repetitions; each call overwrites its key,
// so the last one's mean is what remains.
std::map<RunKey, double>& Results() {
    static std::map<RunKey, double> results;
    return results;
}
// The fast kernel over the per-pixel evaluation's subset of percents.
std::map<RunKey, double>& FastOnSubset() {
    static std::map<RunKey, double> results;
    return results;
}

// One sweep over percents, timed as a whole and divided by their number, so percents must not be
// empty. The caller's mask needs width x height bytes and is reused for each frame, which keeps
// allocation out of the time.
double SecondsPerFrame(MaskKernel kernel, Size size, Centre centre, bool reverse,
                       const std::vector<std::int32_t>& percents, std::vector<std::uint8_t>& mask) {
    const auto start = std::chrono::steady_clock::now();
    for (std::int32_t percent : percents) {
        BuildMask(kernel, RequestAt(size, centre, reverse, percent), mask.data());
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(percents.size());
}

// Size and centre come as indices into kSizes and kCentres because the same indices form the
// RunKey under which PrintSummary looks the result up.
void MaskBenchmark(benchmark::State& state, MaskKernel kernel, int sizeIndex, bool reverse, int centreIndex) {
    const Size size = kSizes[sizeIndex];
    const Centre centre = kCentres[centreIndex];
    const std::vector<std::int32_t> percents = Percents(kernel.evaluation == Evaluation::Fast ? 1 : PerPixelStep(size));
    std::vector<std::uint8_t> mask(std::size_t(size.width) * std::size_t(size.height));
    double total = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const double perFrame = SecondsPerFrame(kernel, size, centre, reverse, percents, mask);
        // One iteration is a whole sweep, so the mean is multiplied back to the sweep's time: at 2
        // ms per frame, 99 percents report 198 ms. The time per frame is left to the counter.
        state.SetIterationTime(perFrame * double(percents.size()));
        total += perFrame * double(percents.size());
        frames += std::int64_t(percents.size());
    }
    const double perFrame = total / double(frames);
    state.counters["ms_per_frame"] = perFrame * 1e3;
    state.counters["frames"] = double(frames);
    const RunKey key{int(kernel.renderer), int(kernel.evaluation), sizeIndex, reverse, centreIndex};
    Results()[key] = perFrame;
    if (kernel.evaluation == Evaluation::Fast) {
        // The same subset of percents as the per-pixel run, for a like-for-like ratio.
        const std::vector<std::int32_t> subset = Percents(PerPixelStep(size));
        // The least of five extra sweeps, run after the measured loop and so not part of the
        // reported time. The start value only has to exceed any real time. Unlike this minimum,
        // the figure in Results is a mean.
        double best = 1e30;
        for (int repeat = 0; repeat < 5; ++repeat) {
            const double seconds = SecondsPerFrame(kernel, size, centre, reverse, subset, mask);
            if (seconds < best) best = seconds;
        }
        FastOnSubset()[key] = best;
    }
}

void MemsetBenchmark(benchmark::State& state, int sizeIndex) {
    const Size size = kSizes[sizeIndex];
    std::vector<std::uint8_t> mask(std::size_t(size.width) * std::size_t(size.height));
    double total = 0.0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memset(mask.data(), 0xFF, mask.size());
        // Nothing reads the mask, so without these two calls the compiler could drop the memset
        // and time an empty loop.
        benchmark::DoNotOptimize(mask.data());
        benchmark::ClobberMemory();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        total += elapsed.count();
        ++frames;
    }
    state.counters["ms_per_frame"] = total / double(frames) * 1e3;
    // The -1 pair cannot collide with a kernel's key. Direction and centre mean nothing to a
    // memset, so they hold fixed fillers, which PrintSummary must repeat exactly to find the
    // entry.
    Results()[RunKey{-1, -1, sizeIndex, false, 0}] = total / double(frames);
}

std::string SizeName(int sizeIndex) {
    return std::to_string(kSizes[sizeIndex].width) + "x" + std::to_string(kSizes[sizeIndex].height);
}
// These labels are written by hand and must be changed together with kCentres.
std::string CentreName(int centreIndex) { return centreIndex == 0 ? "centre0.5,0.5" : "centre0.1,0.85"; }

// Registers 2 memset runs and 32 mask runs (2 renderers x 2 evaluations x 2 sizes x 2 directions x
// 2 centres). The arguments after the function are stored and passed to it behind the state.
void RegisterAll() {
    for (int sizeIndex = 0; sizeIndex < 2; ++sizeIndex) {
        benchmark::RegisterBenchmark(("Memset/" + SizeName(sizeIndex)).c_str(), MemsetBenchmark, sizeIndex)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    for (Renderer renderer : {Renderer::Sse, Renderer::Fpu}) {
        for (Evaluation evaluation : {Evaluation::Fast, Evaluation::PerPixel}) {
            for (int sizeIndex = 0; sizeIndex < 2; ++sizeIndex) {
                for (bool reverse : kReverse) {
                    for (int centreIndex = 0; centreIndex < 2; ++centreIndex) {
                        // Each dimension is its own part of the name, so a filter pattern can
                        // select by any of them, such as 3840x2160 or reverse.
                        const std::string name = std::string(EvaluationName(evaluation)) + "/" +
                                                 RendererName(renderer) + "/" + SizeName(sizeIndex) + "/" +
                                                 (reverse ? "reverse" : "normal") + "/" + CentreName(centreIndex);
                        auto* run = benchmark::RegisterBenchmark(name.c_str(), MaskBenchmark,
                                                                 MaskKernelOf(renderer, evaluation), sizeIndex, reverse,
                                                                 centreIndex);
                        // Manual time makes the library use what SetIterationTime was given, which
                        // leaves out the subset sweeps.
                        run->UseManualTime()->Unit(benchmark::kMillisecond);
                        // One sweep of the per-pixel evaluation takes seconds.
                        if (evaluation == Evaluation::PerPixel) run->Iterations(1);
                    }
                }
            }
        }
    }
}

void PrintSummary() {
    std::map<RunKey, double>& results = Results();
    // Nothing was measured, for instance when the filter matched no benchmark, so no table is
    // printed.
    if (results.empty()) return;
    std::printf("\nms per frame; fast: mean over K = 1..99; per-pixel: every 7th K (1080p) or 14th K (2160p)\n");
    std::printf("%-4s %-10s %-8s %-15s %10s %12s %10s %10s %10s\n", "", "size", "dir", "centre", "fast", "per-pixel",
                "ratio", "ratio-sub", "x memset");
    // The loop value serves both as the key's renderer and, cast back, as the enumerator, so the
    // two renderers must have the values 0 and 1.
    for (int renderer = 0; renderer < 2; ++renderer) {
        for (int sizeIndex = 0; sizeIndex < 2; ++sizeIndex) {
            for (bool reverse : kReverse) {
                for (int centreIndex = 0; centreIndex < 2; ++centreIndex) {
                    const RunKey fastKey{renderer, int(Evaluation::Fast), sizeIndex, reverse, centreIndex};
                    const RunKey slowKey{renderer, int(Evaluation::PerPixel), sizeIndex, reverse, centreIndex};
                    const auto fast = results.find(fastKey);
                    // A row needs its fast run. A missing per-pixel or memset run, filtered out
                    // perhaps, only turns the figures that depend on it into 0.
                    if (fast == results.end()) continue;
                    const auto slow = results.find(slowKey);
                    const auto floor = results.find(RunKey{-1, -1, sizeIndex, false, 0});
                    const double slowMs = slow == results.end() ? 0.0 : slow->second * 1e3;
                    // Present whenever fastKey is in Results, since MaskBenchmark stores both in
                    // the same call; otherwise the lookup would insert 0 and the division below
                    // would use it.
                    const double subset = FastOnSubset()[fastKey];
                    // With a per-pixel time of 100 ms, a fast mean of 0.5 ms, a subset time of 0.4
                    // ms and a memset of 0.25 ms, the last three columns read 200.0, 250.0 and
                    // 2.0. Only ratio-sub compares the same percents.
                    std::printf("%-4s %-10s %-8s %-15s %10.3f %12.2f %10.1f %10.1f %10.1f\n",
                                RendererName(Renderer(renderer)), SizeName(sizeIndex).c_str(),
                                reverse ? "reverse" : "normal", CentreName(centreIndex).c_str(), fast->second * 1e3,
                                slowMs, slowMs / (fast->second * 1e3), slowMs / (subset * 1e3),
                                floor == results.end() ? 0.0 : fast->second / floor->second);
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Registration has to come before the run, and the summary after it, because the maps are
    // filled while the benchmarks run.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is a mistyped or
    // unknown argument and ends the program before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
