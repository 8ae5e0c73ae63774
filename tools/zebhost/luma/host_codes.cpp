/*
 * Finds, for each reveal level, the map code whose switch-over in a host's comparison best matches
 * the mask's own. ChooseHostCodes tries the few codes around a scaled guess and scores them two
 * ways: FirstWrongLength replays frames through HostReveals and MaskReveals, and
 * WrongProgressShare measures the gap between the two thresholds. MapError scores the chosen codes
 * again over the levels a map holds. HostThreshold must stay the inverse of HostReveals, since
 * both scores rest on it.
 */
#include "tools/zebhost/luma/host_codes.h"

#include <algorithm>
#include <cmath>

#include "render/reveal_frame.h"

namespace {

// The smallest progress from which the host shows such a pixel's incoming
// clip, and the level's own, both held to [0, 1] (1: not before the end).
double HostThreshold(LumaHost host, std::uint32_t code) {
    switch (host) {
    case LumaHost::Mlt:
        return code / 65536.0;
    case LumaHost::Composite:
        // Solves 65535 x p + 0.5 >= code for p; code 0 would come out negative, so it is held at
        // 0.
        return std::max(0.0, (code - 0.5) / 65535.0);
    case LumaHost::Shapewipe:
        // The comparison is strict, so 65536 x p has to reach code + 1; code 65535 gives exactly
        // 1.
        return (code + 1) / 65536.0;
    case LumaHost::Obs:
        break;
    }
    return std::min(1.0, double(float(code) / 255.0f));
}

double LevelThreshold(int level) { return level == kNeverLevel ? 1.0 : double(LevelProgress(level)); }

bool FrameBased(LumaHost host) { return host != LumaHost::Obs; }

// Composite's opacity in percent, from its keyframes' fraction, and its
// luma step, as it forms them.
// At an opacity of 0 it leaves the frame alone.
bool CompositeReveals(std::uint32_t code, double progress) {
    const double opacity = 100.0 * std::min(progress, 1.0);
    if (opacity == 0) return false;
    const double softness = 0.0;
    // At progress 0.5 the opacity is 50 and (3276750 + 50) / 100 = 32768, so codes up to 32768
    // show the incoming clip.
    return static_cast<std::uint32_t>((65535 * opacity + 50) / 100 * (1.0 + softness)) >= code;
}

}  // namespace

bool HostReveals(LumaHost host, std::uint32_t code, double progress) {
    const float single = static_cast<float>(progress);
    switch (host) {
    case LumaHost::Mlt:
        return static_cast<std::uint32_t>(65536.0f * single) >= code;
    case LumaHost::Composite:
        return CompositeReveals(code, progress);
    case LumaHost::Shapewipe:
        return code < static_cast<std::uint32_t>(single * 65536.0f);
    case LumaHost::Obs:
        break;
    }
    return float(code) / 255.0f <= single;
}

std::uint32_t LargestCode(LumaHost host) { return host == LumaHost::Obs ? 255 : 65535; }

double HostFrameProgress(LumaHost host, int frame, int length) {
    // Of 25 frames the last gets 24 / 24 = 1 here but 24 / 25 = 0.96 below; a single frame counts
    // as finished, which avoids dividing by 0.
    if (host == LumaHost::Composite) return length > 1 ? double(frame) / double(length - 1) : 1.0;
    return double(frame) / double(length);
}

float LumaFrameProgress(int frame, int length) {
    return static_cast<float>(HostFrameProgress(LumaHost::Mlt, frame, length));
}

bool MaskReveals(int level, float progress) {
    if (progress <= 0.0f) return false;
    // Tested before the level, so that even kNeverLevel shows the incoming clip at 1.
    if (progress >= 1.0f) return true;
    if (level == kNeverLevel) return false;
    return RevealPercent(progress, false) >= level;
}

int FirstWrongLength(LumaHost host, int level, std::uint32_t code) {
    const double low = std::min(HostThreshold(host, code), LevelThreshold(level));
    const double high = std::max(HostThreshold(host, code), LevelThreshold(level));
    for (int length = host == LumaHost::Composite ? 2 : 1; length <= kCheckedLengths; ++length) {
        // Only frames near the two thresholds can disagree (and composite's
        // last, at 1).
        const int first = std::max(0, int(std::floor(low * length)) - 2);
        // With both thresholds at 0.5 and a length of 100, the window is frames 48 to 51.
        const int last = std::min(length - 1, int(std::ceil(high * length)) + 1);
        for (int frame = first; frame <= last; ++frame) {
            const double progress = HostFrameProgress(host, frame, length);
            if (HostReveals(host, code, progress) != MaskReveals(level, float(progress))) return length;
        }
        if (host == LumaHost::Composite && HostReveals(host, code, 1.0) != MaskReveals(level, 1.0f)) return length;
    }
    return 0;
}

double WrongProgressShare(LumaHost host, int level, std::uint32_t code) {
    return std::fabs(HostThreshold(host, code) - LevelThreshold(level));
}

HostCodes ChooseHostCodes(LumaHost host) {
    HostCodes codes{};
    const double scale = host == LumaHost::Obs ? 255.0 : host == LumaHost::Composite ? 65535.0 : 65536.0;
    const long largest = long(LargestCode(host));
    for (int level = 0; level < kLevelCount; ++level) {
        const long guess = std::lround(LevelThreshold(level) * scale);
        long best = -1;
        int bestLength = 0;
        double bestShare = 0;
        // For MLT's level 0 the guess is 0. Code 0 already shows at frame 0, where the mask does
        // not, so it fails at length 1; codes 1 and 2 pass at every length, and 1 wins on the
        // smaller share.
        for (long code = std::max(0L, guess - 2); code <= std::min(largest, guess + 2); ++code) {
            const double share = WrongProgressShare(host, level, std::uint32_t(code));
            int length = 0;
            if (FrameBased(host)) {
                length = FirstWrongLength(host, level, std::uint32_t(code));
                // Ranks a code with no wrong frame above one that first fails at kCheckedLengths
                // itself.
                if (length == 0) length = kCheckedLengths + 1;
            }
            // OBS's length stays 0 for each candidate, so the share alone decides there.
            if (best < 0 || length > bestLength || (length == bestLength && share < bestShare)) {
                best = code;
                bestLength = length;
                bestShare = share;
            }
        }
        codes.code[std::size_t(level)] = std::uint16_t(best);
    }
    return codes;
}

HostError MapError(LumaHost host, const HostCodes& codes, const std::array<bool, kLevelCount>& levelsPresent) {
    HostError error{0, 0.0};
    for (int level = 0; level < kLevelCount; ++level) {
        if (!levelsPresent[std::size_t(level)]) continue;
        const std::uint32_t code = codes.code[std::size_t(level)];
        // The levels' wrong bands lie apart, each within a step of its own
        // threshold, so their shares add up.
        error.wrongProgressShare += WrongProgressShare(host, level, code);
        if (!FrameBased(host)) continue;
        const int length = FirstWrongLength(host, level, code);
        // 0 means no wrong length so far, so it must not take part in the minimum.
        if (length != 0 && (error.firstWrongLength == 0 || length < error.firstWrongLength))
            error.firstWrongLength = length;
    }
    return error;
}
