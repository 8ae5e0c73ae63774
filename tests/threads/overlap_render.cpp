/*
 * Checks that frame calls made at the same time give what the same calls give alone. From a seed
 * it lays out random frames, renders them one by one on the calling thread as the reference, wipes
 * the destinations and renders them again from several threads through RunOnThreads, which the
 * including test program defines. Results and destination bytes are then compared frame by frame.
 * The threads share the frame list but work on separate stretches of it, so what they can disturb
 * lies in the code under test.
 */
#include "tests/threads/overlap_render.h"

#include <atomic>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "tests/support/host_frames.h"

namespace {

constexpr std::uint8_t kUntouched = 0x5A;
constexpr int kMaxFrameWidth = 96;
constexpr int kMaxFrameRows = 64;

// The parameters in host point at its own header and buffers, so a frame must not be copied or
// moved once MakeFrame has filled it.
struct OverlapFrame {
    HostFrames host;
    std::uint32_t hostValue = 0;
    ApplyEffectEntry entry = nullptr;
    std::int32_t result = 0;
};

int Uniform(std::mt19937& random, int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
float UniformReal(std::mt19937& random, float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(random);
}

// A random record inside the host's contract, mostly between the ends,
// sometimes at them or beyond, in both directions, with and without the
// host's mask transform.
void MakeFrame(std::mt19937& random, OverlapFrame& frame) {
    // Now and then a centre at a tenth of a region whose width less one is a
    // multiple of ten: there the renderers' centre columns can differ.
    const bool tenthCentre = Uniform(random, 0, 3) == 0;
    // The factor runs from 1 to 9, giving widths 11 to 91. At width 41, a centre of 0.3 lies at
    // 0.3 * 40 = 12, a whole column.
    const int width = tenthCentre ? 10 * Uniform(random, 1, (kMaxFrameWidth - 1) / 10) + 1
                                  : Uniform(random, 1, kMaxFrameWidth);
    const int rows = Uniform(random, 1, kMaxFrameRows);
    LayOutMaskFrames(frame.host, width, rows, kUntouched);

    EffFrameParams& p = frame.host.params;
    // The size is drawn from what the offset leaves, so the region stays inside the frame and is
    // never empty: at width 96, an offset of 95 leaves a width of 1.
    p.regionX = tenthCentre ? 0 : Uniform(random, 0, width - 1);
    p.regionY = Uniform(random, 0, rows - 1);
    p.regionWidth = tenthCentre ? width : Uniform(random, 1, width - p.regionX);
    p.regionHeight = Uniform(random, 1, rows - p.regionY);
    // Three of the twenty values pick 0, 1 and a progress past the end; the other seventeen draw
    // from the range between.
    const int progressKind = Uniform(random, 0, 19);
    p.progress = progressKind == 0   ? 0.0f
                 : progressKind == 1 ? 1.0f
                 : progressKind == 2 ? 1.25f
                                     : UniformReal(random, 0.0f, 1.0f);
    p.centerX = tenthCentre ? float(Uniform(random, 1, 9)) / 10.0f : UniformReal(random, -0.25f, 1.25f);
    p.centerY = UniformReal(random, -0.25f, 1.25f);
    p.options = std::uint32_t(Uniform(random, 0, 1));
    // One frame in four gets exactly one of the bits 0x10, 0x20 and 0x40, beside the direction in
    // bit 0.
    if (Uniform(random, 0, 3) == 0) p.options |= 0x10u << Uniform(random, 0, 2);
    p.maskParam = Uniform(random, 0, 6) == 0 ? Uniform(random, -4, 12) : 0;
    p.blendParam = Uniform(random, 0, 255);
    frame.hostValue = std::uint32_t(random());
}

struct OverlapRun {
    std::vector<OverlapFrame>* frames;
    int threads;
    int framesPerThread;
    std::atomic<int> waiting{0};
};

// Each thread renders its own frames, all threads starting together.
void RenderThreadFrames(int thread, void* context) {
    OverlapRun& run = *static_cast<OverlapRun*>(context);
    run.waiting.fetch_add(1);
    // Spins until the last thread has arrived, so the calls really overlap. The bodies must run
    // concurrently: run one after another, the first would never leave this loop.
    while (run.waiting.load() < run.threads) {}
    for (int i = 0; i < run.framesPerThread; ++i) {
        // With 100 frames a thread, thread 2 takes frames 200 to 299; no frame has two writers, so
        // no lock is needed.
        OverlapFrame& frame = (*run.frames)[std::size_t(thread) * run.framesPerThread + i];
        frame.result = frame.entry(1, &frame.host.params, frame.hostValue);
    }
}

}  // namespace

OverlapOutcome RenderOverlapping(const OverlapPlan& plan) {
    std::mt19937 random(plan.seed);
    const std::size_t count = std::size_t(plan.threads) * plan.framesPerThread;
    std::vector<OverlapFrame> frames(count);
    for (std::size_t i = 0; i < count; ++i) {
        MakeFrame(random, frames[i]);
        // Entries take turns by frame index, so two entries alternate within a thread's stretch.
        // The list must not be empty, as its size is the divisor.
        frames[i].entry = plan.entries[i % plan.entries.size()];
    }

    OverlapOutcome outcome;
    std::vector<std::int32_t> loneResults(count);
    for (std::size_t i = 0; i < count; ++i) {
        OverlapFrame& frame = frames[i];
        loneResults[i] = frame.entry(1, &frame.host.params, frame.hostValue);
        outcome.loneDestinations.push_back(frame.host.destination);
        // Without the wipe, an overlapping call that wrote nothing would still match. Filling in
        // place keeps the buffer that dstBits points at.
        std::fill(frame.host.destination.begin(), frame.host.destination.end(), kUntouched);
    }

    OverlapRun run{&frames, plan.threads, plan.framesPerThread};
    RunOnThreads(plan.threads, RenderThreadFrames, &run);

    for (std::size_t i = 0; i < count; ++i) {
        ++outcome.framesRendered;
        const OverlapFrame& frame = frames[i];
        if (frame.result == loneResults[i] && frame.host.destination == outcome.loneDestinations[i]) continue;
        // Every differing frame is counted, but only the first is described.
        if (++outcome.framesDifferent > 1) continue;
        const EffFrameParams& p = frame.host.params;
        char text[256];
        std::snprintf(text, sizeof text,
                      "frame %zu (thread %zu): result %d alone %d; frame width %d, region %d,%d %dx%d, progress %.9g, "
                      "centre (%.9g, %.9g), options 0x%x, maskParam %d",
                      i, i / plan.framesPerThread, frame.result, loneResults[i], int(frame.host.header.biWidth),
                      p.regionX, p.regionY, p.regionWidth, p.regionHeight, double(p.progress), double(p.centerX),
                      double(p.centerY), p.options, p.maskParam);
        outcome.firstDifference = text;
    }
    return outcome;
}

// Unset or empty gives the default; text such as "12x", or a number outside 1 to 1000000, gives 0,
// which callers must reject before rendering.
int OverlapFramesPerThread() {
    constexpr int kDefaultFrames = 100;
    const char* text = std::getenv("REVEAL_OVERLAP_FRAMES");
    if (text == nullptr || *text == '\0') return kDefaultFrames;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    if (*end != '\0' || frames < 1 || frames > 1000000) return 0;
    return int(frames);
}

// Compares the lone renders, so overlap plays no part. Index i names the same frame in both
// outcomes only when their plans share seed and frame count.
long FramesThatDiffer(const OverlapOutcome& a, const OverlapOutcome& b) {
    long differ = 0;
    for (std::size_t i = 0; i < a.loneDestinations.size() && i < b.loneDestinations.size(); ++i)
        differ += a.loneDestinations[i] != b.loneDestinations[i];
    return differ;
}
