// The codes of a luma map, chosen for each host's own comparison: for each
// level, the code that has the host show the incoming clip from the level's
// progress on, as nearly as the host's steps allow. The comparisons are
// the hosts' arithmetic as their sources do it, with a hard edge:
// - MLT's luma (softness 0, progressive): the incoming clip where
//   uint32(65536.0f x progress) >= code, progress (float)(n / length) on
//   frame n of a transition of length frames, never reaching 1;
// - MLT's composite as Kdenlive's Wipe drives it (softness 0, opacity
//   keyframed from 0 % on the first frame to 100 % on the last):
//   where uint32((65535 x 100 p + 50) / 100) >= code, p = n / (length - 1)
//   in double on frame n, reaching 1 on the last frame; at opacity 0 it
//   shows the outgoing clip whole;
// - shapewipe (border 0): where code < uint32(position x 65536.0f);
// - OBS's Luma Wipe (softness 0, not inverted, the map at the canvas size,
//   so that its linear sampling lands on texel centres): where
//   code / 255.0f <= progress.
#pragma once

#include <array>
#include <cstdint>

#include "tools/zebhost/luma/luma_host.h"
#include "tools/zebhost/luma/reveal_levels.h"

struct HostCodes {
    std::array<std::uint16_t, kLevelCount> code;
};

// The lengths, in frames, over which a frame-based host's codes are
// checked: 1 to this.
constexpr int kCheckedLengths = 10000;

// Whether the host shows the incoming clip at a pixel of this code at this
// progress (held in the host's own precision: single but for composite).
bool HostReveals(LumaHost host, std::uint32_t code, double progress);
// 65535 in a 16-bit map, 255 in an 8-bit one.
std::uint32_t LargestCode(LumaHost host);
// The progress the host gives frame n of a transition of length frames:
// n / length for MLT's luma (GStreamer's controller gives a linear
// position the same value, and OBS is taken so too), n / (length - 1) for
// composite.
double HostFrameProgress(LumaHost host, int frame, int length);
// MLT's luma's, in its single precision.
float LumaFrameProgress(int frame, int length);
// Whether the transition shows the incoming clip at a pixel of this level
// at this progress: as the module shows it, the outgoing clip whole at 0,
// the incoming clip whole at 1, and the mask library's mask between.
bool MaskReveals(int level, float progress);

// The shortest length at which some frame (at HostFrameProgress) shows a
// pixel of this level and code otherwise than MaskReveals at that
// progress; 0 when none up to kCheckedLengths does.
int FirstWrongLength(LumaHost host, int level, std::uint32_t code);
// The share of progress values in [0, 1) at which such a pixel is wrong.
double WrongProgressShare(LumaHost host, int level, std::uint32_t code);

// For MLT and shapewipe, whose progress moves in whole frames, the code
// right at the most lengths, then over the most progress; for OBS, whose
// progress follows the clock, the code right over the most progress.
HostCodes ChooseHostCodes(LumaHost host);

// What a map's codes cost in the host: the shortest length with a wrong
// frame (0: none up to kCheckedLengths) and the share of progress values
// with a wrong pixel, over the levels the map holds.
struct HostError {
    int firstWrongLength;
    double wrongProgressShare;
};
HostError MapError(LumaHost host, const HostCodes& codes, const std::array<bool, kLevelCount>& levelsPresent);
