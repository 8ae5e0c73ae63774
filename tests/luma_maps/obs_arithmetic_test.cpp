// OBS's Luma Wipe, simulated: its shader, with softness 0 and the map at
// the canvas size (so that its linear sampling reads each texel whole),
// shows the incoming scene where code / 255 <= progress. Eight bits cannot
// hold the hundred levels' thresholds, so some progress values show one
// ring a step early or late; this measures how often and how much, for the
// codes zebhost chooses (each level's nearest) and for codes truncated to
// eight bits, as level x 255 / 100 in integers gives them. OBS's progress
// follows the clock, so every value is as likely as any other.
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "render/reveal_frame.h"
#include "tools/zebhost/luma/host_codes.h"
#include "tools/zebhost/luma/reveal_levels.h"

namespace {

struct ObsError {
    double wrongProgressShare;  // of progress values with any wrong pixel
    double worstPixelShare;     // of the picture's pixels, on the worst such frame
};

// Over progress values k / steps, by level counts: a level's pixels are
// all right or all wrong together.
ObsError Measure(const std::array<long, kLevelCount>& counts, long pixels,
                 const std::array<std::uint16_t, kLevelCount>& codes, int steps) {
    long wrongSteps = 0, worst = 0;
    for (int k = 0; k < steps; ++k) {
        const float progress = float(double(k) / steps);
        long wrong = 0;
        for (int level = 0; level < kLevelCount; ++level) {
            const bool mask = MaskReveals(level, progress);
            if (HostReveals(LumaHost::Obs, codes[std::size_t(level)], progress) != mask)
                wrong += counts[std::size_t(level)];
        }
        wrongSteps += wrong != 0;
        worst = std::max(worst, wrong);
    }
    return {double(wrongSteps) / steps, double(worst) / double(pixels)};
}

TEST(ObsLumaWipe, EightBitCodesLeaveOneRingOffOnATenthOfProgressValues) {
    const LevelRequest request{1920, 1080, 0.5f, 0.5f, false, Renderer::Sse};
    std::vector<std::uint8_t> levels;
    std::string error;
    ASSERT_TRUE(RevealLevels(request, &levels, &error)) << error;
    std::array<long, kLevelCount> counts{};
    std::array<bool, kLevelCount> present{};
    for (std::uint8_t level : levels) {
        ++counts[level];
        present[level] = true;
    }
    const HostCodes chosen = ChooseHostCodes(LumaHost::Obs);
    std::array<std::uint16_t, kLevelCount> truncated{};
    for (int level = 0; level < kLevelCount; ++level)
        truncated[std::size_t(level)] = std::uint16_t(level >= 100 ? 255 : level * 255 / 100);

    constexpr int kSteps = 100000;
    const ObsError ours = Measure(counts, long(levels.size()), chosen.code, kSteps);
    const ObsError plain = Measure(counts, long(levels.size()), truncated, kSteps);
    std::printf(
        "[ measure  ] OBS, chosen 8-bit codes: %.2f %% of progress values a ring off, at worst %.3f %% of "
        "the pixels\n",
        100 * ours.wrongProgressShare, 100 * ours.worstPixelShare);
    std::printf(
        "[ measure  ] OBS, truncated 8-bit codes: %.2f %% of progress values a ring off, at worst %.3f %% of "
        "the pixels\n",
        100 * plain.wrongProgressShare, 100 * plain.worstPixelShare);
    // The sweep agrees with the share zebhost states for the map, to a
    // step of the sweep at either end of each level's band.
    EXPECT_NEAR(ours.wrongProgressShare, MapError(LumaHost::Obs, chosen, present).wrongProgressShare,
                2.0 * kLevelCount / kSteps);
    // The nearest code is at most half a step of 1/255 from each threshold,
    // a quarter of a step on average.
    EXPECT_LT(ours.wrongProgressShare, 0.1);
    EXPECT_LT(ours.wrongProgressShare, plain.wrongProgressShare);

    // OBS's default 300 ms at 60 frames a second, and 1 s at 30.
    for (const int frames : {18, 30}) {
        int wrongFrames = 0;
        for (int n = 0; n <= frames; ++n) {
            const float progress = float(double(n) / frames);
            for (int level = 0; level < kLevelCount; ++level) {
                const bool mask = MaskReveals(level, progress);
                if (counts[std::size_t(level)] != 0 &&
                    HostReveals(LumaHost::Obs, chosen.code[std::size_t(level)], progress) != mask) {
                    ++wrongFrames;
                    break;
                }
            }
        }
        std::printf("[ measure  ] OBS, %d frames at n / %d: %d a ring off\n", frames + 1, frames, wrongFrames);
    }
}

}  // namespace
