// "bench": the processor's cost of one Reveal frame, as the plug-in pays
// it in its render callback: the mask at the frame's size (DrawFrameMask)
// and its upload into a dynamic one-channel texture (gs_texture_set_image,
// rows turned), at 1920 x 1080 and 3840 x 2160, hard and soft edge.
//   reveal_obs_frames bench [ROUNDS]
// Every 7th reveal percent (1, 8, ..., 99), centre (0.5, 0.5), the SSE
// renderer; ROUNDS passes over them (default 20). Needs an X display
// (xvfb-run); under llvmpipe the upload includes the driver's own copy
// into the texture, which a graphics card does by DMA.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "obs/frame_mask.h"
#include "tests/obs/obs_session.h"

namespace {

struct Timing {
    double maskMs;
    double uploadMs;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Timing TimeFrames(std::int32_t width, std::int32_t height, double softEdge, int rounds) {
    RevealObsSettings settings{0.5f, 0.5f, softEdge, false, Renderer::Sse};
    FrameMask frame;
    obs_enter_graphics();
    gs_texture_t* texture = gs_texture_create(std::uint32_t(width), std::uint32_t(height), GS_R8, 1, nullptr,
                                              GS_DYNAMIC);
    obs_leave_graphics();
    std::vector<double> masks, uploads;
    using Clock = std::chrono::steady_clock;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        double maskSum = 0, uploadSum = 0;
        int count = 0;
        for (int percent = 1; percent < 100; percent += 7, ++count) {
            const Clock::time_point start = Clock::now();
            DrawFrameMask(frame, settings, width, height, (percent + 0.5f) / 100.0f);
            const Clock::time_point drawn = Clock::now();
            obs_enter_graphics();
            const Clock::time_point entered = Clock::now();
            gs_texture_set_image(texture, frame.mask.data(), std::uint32_t(width), true);
            const Clock::time_point uploaded = Clock::now();
            obs_leave_graphics();
            maskSum += std::chrono::duration<double, std::milli>(drawn - start).count();
            uploadSum += std::chrono::duration<double, std::milli>(uploaded - entered).count();
        }
        if (round >= 0) {
            masks.push_back(maskSum / count);
            uploads.push_back(uploadSum / count);
        }
    }
    obs_enter_graphics();
    gs_texture_destroy(texture);
    obs_leave_graphics();
    return {Median(masks), Median(uploads)};
}

}  // namespace

int RunBench(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (!StartObs() || !ResetVideo(1920, 1080)) return 1;
    struct Case {
        std::int32_t width, height;
        double softEdge;
    };
    const Case cases[] = {{1920, 1080, 0.0}, {1920, 1080, 0.02}, {3840, 2160, 0.0}, {3840, 2160, 0.02}};
    std::printf("%-11s %-9s %9s %9s %9s   (ms per frame, median of %d rounds)\n", "size", "soft edge", "mask", "upload",
                "total", rounds);
    for (const Case& c : cases) {
        const Timing timing = TimeFrames(c.width, c.height, c.softEdge, rounds);
        std::printf("%4dx%-6d %-9.2f %9.3f %9.3f %9.3f\n", c.width, c.height, c.softEdge, timing.maskMs,
                    timing.uploadMs, timing.maskMs + timing.uploadMs);
    }
    StopObs();
    return 0;
}
