// "luma-wipe-check": OBS's own Luma Wipe (softness 0) with a map zebhost
// wrote for it, held at progress n / steps for every n between the ends,
// each frame read back from the canvas and compared with the mask
// library's mask at that progress.
//   reveal_obs_frames luma-wipe-check --map MAP.png --size WxH
//       --centre X,Y [--reverse] --steps N --out DIR
// Eight bits cannot hold the hundred levels' thresholds, so at some
// progress values one ring shows a step early or late. The model of OBS's
// arithmetic (HostReveals for the codes zebhost chooses) says exactly
// where; OBS must match it pixel for pixel: the frames it calls exact are
// the mask, the others off by the one predicted ring. One case the model
// cannot settle: a progress equal to a code's threshold code / 255 in
// single precision, where the graphics driver's own conversion of the
// 8-bit texel to a float decides (Mesa's llvmpipe multiplies by 1 / 255,
// which puts 51, 102 and 204 a float above 0.2, 0.4 and 0.8, so those
// levels show one float late); such a tie may go either way, and is
// counted. A map with other codes than the chosen ones (truncated, say)
// fails. Prints the share of frames and of pixels off the mask.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "render/build_mask.h"
#include "render/reveal_frame.h"
#include "tests/obs/obs_luma_wipe.h"
#include "tools/zebhost/luma/host_codes.h"
#include "tools/zebhost/luma/reveal_levels.h"

namespace {

struct CheckRun {
    std::string map, out;
    std::uint32_t width = 0, height = 0;
    float centreX = 0.5f, centreY = 0.5f;
    bool reverse = false;
    int steps = 0;
};

bool ParseArguments(int argc, char** argv, CheckRun& run) {
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        if (option == "--reverse") {
            run.reverse = true;
            continue;
        }
        if (k + 1 >= argc) return false;
        const char* value = argv[++k];
        if (option == "--map") {
            run.map = value;
        } else if (option == "--out") {
            run.out = value;
        } else if (option == "--size") {
            if (std::sscanf(value, "%ux%u", &run.width, &run.height) != 2) return false;
        } else if (option == "--centre") {
            if (std::sscanf(value, "%f,%f", &run.centreX, &run.centreY) != 2) return false;
        } else if (option == "--steps") {
            run.steps = std::atoi(value);
        } else {
            return false;
        }
    }
    return !run.map.empty() && !run.out.empty() && run.width > 0 && run.height > 0 && run.steps > 1;
}

// What one frame showed against the mask and against the model.
struct FrameVerdict {
    std::size_t mixed = 0;         // neither scene whole
    std::size_t offModel = 0;      // otherwise than the model predicts, ties aside
    std::size_t offAtTie = 0;      // otherwise than it, at a tie
    std::size_t offMask = 0;       // otherwise than the library's mask
    std::size_t predictedOff = 0;  // the model's own pixels off the mask
    std::set<int> offLevels;       // levels of the pixels off the mask
};

FrameVerdict Judge(const OutputFrame& frame, const std::vector<std::uint8_t>& levels,
                   const std::vector<std::uint8_t>& bottomUpMask, const HostCodes& codes, float progress) {
    FrameVerdict verdict;
    const std::size_t width = frame.width, height = frame.height;
    for (std::size_t row = 0; row < height; ++row) {
        for (std::size_t column = 0; column < width; ++column) {
            const std::size_t pixel = row * width + column;
            const std::uint8_t value = frame.rgba[pixel * 4];
            if (value != 0 && value != 255) {
                ++verdict.mixed;
                continue;
            }
            const bool shown = value == 255;
            const int level = levels[pixel];
            const bool model = HostReveals(LumaHost::Obs, codes.code[std::size_t(level)], progress);
            const bool mask = bottomUpMask[(height - 1 - row) * width + column] == 0x00;
            const std::uint32_t code = codes.code[std::size_t(level)];
            const bool tie = float(code) / 255.0f == progress;
            if (shown != model) ++(tie ? verdict.offAtTie : verdict.offModel);
            verdict.predictedOff += model != mask;
            if (shown != mask) {
                ++verdict.offMask;
                verdict.offLevels.insert(level);
            }
        }
    }
    return verdict;
}

}  // namespace

int RunLumaWipeCheck(int argc, char** argv) {
    CheckRun run;
    if (!ParseArguments(argc, argv, run)) {
        std::fprintf(stderr,
                     "usage: luma-wipe-check --map MAP.png --size WxH --centre X,Y [--reverse] --steps N --out DIR\n");
        return 2;
    }
    const LevelRequest request{int(run.width), int(run.height), run.centreX, run.centreY, run.reverse, Renderer::Sse};
    std::vector<std::uint8_t> levels;
    std::string error;
    if (!RevealLevels(request, &levels, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const HostCodes codes = ChooseHostCodes(LumaHost::Obs);
    mkdir(run.out.c_str(), 0755);
    LumaWipe wipe;
    if (!StartLumaWipe(run.map, run.out + "/obs-transitions-data", run.width, run.height, 0.0, false, wipe)) {
        StopLumaWipe(wipe);
        return 1;
    }
    const std::size_t pixels = std::size_t(run.width) * run.height;
    std::vector<std::uint8_t> mask(pixels);
    int failures = 0, frames = 0, framesOff = 0, framesPredictedOff = 0, framesOffAtTie = 0;
    std::size_t pixelsOff = 0, worstOff = 0;
    for (int n = 1; n < run.steps && failures < 5; ++n) {
        const float progress = float(double(n) / run.steps);
        OutputFrame frame;
        if (!LumaWipeFrame(wipe, progress, frame) || frame.width != run.width || frame.height != run.height) {
            std::printf("FAIL: no frame of the canvas's size at progress %d/%d\n", n, run.steps);
            ++failures;
            break;
        }
        const MaskRequest maskRequest{int(run.width), int(run.height), progress, run.centreX, run.centreY, run.reverse};
        BuildMask(MaskKernelOf(Renderer::Sse, Evaluation::PerPixel), maskRequest, mask.data());
        const FrameVerdict verdict = Judge(frame, levels, mask, codes, progress);
        ++frames;
        const int percent = RevealPercent(progress, false);
        framesOff += verdict.offMask != 0;
        framesPredictedOff += verdict.predictedOff != 0;
        framesOffAtTie += verdict.offAtTie != 0;
        pixelsOff += verdict.offMask;
        worstOff = std::max(worstOff, verdict.offMask);
        const int ring = verdict.offLevels.empty() ? -1 : *verdict.offLevels.begin();
        // The one ring an 8-bit code can put a step off: the level the mask
        // has just reached, or the next.
        const bool oneRing = verdict.offLevels.size() <= 1 && (ring < 0 || ring == percent || ring == percent + 1);
        if (verdict.mixed != 0 || verdict.offModel != 0 || !oneRing) {
            std::printf(
                "FAIL: progress %d/%d (reveal percent %d): %zu pixels mixed, %zu otherwise than OBS's "
                "arithmetic predicts (%zu predicted off the mask, %zu off), off levels",
                n, run.steps, percent, verdict.mixed, verdict.offModel, verdict.predictedOff, verdict.offMask);
            for (int level : verdict.offLevels) std::printf(" %d", level);
            std::printf("\n");
            WritePng(run.out + "/frame-" + std::to_string(n) + ".png", frame.rgba.data(), frame.width, frame.height, 4);
            ++failures;
        } else if (verdict.offMask != 0) {
            std::printf("progress %d/%d: ring %d off%s, %zu pixels (%.3f %%)\n", n, run.steps, ring,
                        verdict.offAtTie != 0 ? " at a tie of its code's threshold" : " as predicted", verdict.offMask,
                        100.0 * double(verdict.offMask) / double(pixels));
        }
    }
    StopLumaWipe(wipe);
    std::array<bool, kLevelCount> present{};
    for (std::uint8_t level : levels) present[level] = true;
    std::printf("[ measure  ] the model: %.2f %% of all progress values put a ring off with this map\n",
                100.0 * MapError(LumaHost::Obs, codes, present).wrongProgressShare);
    if (frames == 0) return 1;
    std::printf(
        "[ measure  ] OBS's Luma Wipe, %ux%u, progress n/%d: %d of %d frames off the mask (%.2f %%; the "
        "model predicts %d, and %d more at ties), %.4f %% of all their pixels, at worst %.3f %% of a frame's\n",
        run.width, run.height, run.steps, framesOff, frames, 100.0 * framesOff / frames, framesPredictedOff,
        framesOffAtTie, 100.0 * double(pixelsOff) / (double(pixels) * frames),
        100.0 * double(worstOff) / double(pixels));
    if (failures != 0) return 1;
    std::printf("pass: every frame is the mask or off by the one ring OBS's arithmetic predicts\n");
    return 0;
}
