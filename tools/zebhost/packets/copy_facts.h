// Whether a clip's packets can be copied into a join's video, and where a
// copy may start or end: the frames that an IDR picture opens with nothing
// before it in decode order shown after it, nor anything after it shown
// before. Native build only.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/packets/packet_index.h"

// The joined video's frame, which copied packets must already have.
struct CopyTarget {
    int width = 0;
    int height = 0;
    int rateNumerator = 0, rateDenominator = 1;
    int frames = 0;  // the frames the plan counts in the clip
};

struct CopyFacts {
    bool copyable = false;
    std::string reason;     // why not, e.g. "its GOPs are open (keyframes that are not IDR frames)"
    std::vector<int> cuts;  // display indices, rising; the clip's frame count is one too
    int delay = 0;          // most frames a packet is decoded ahead of its display place
};

// The clip on its own: a codec whose packets zebhost copies, a plain
// progressive SDR picture without alpha at the target's size and rate,
// constant steps, closed GOPs and streams that start together.
CopyFacts CopyFactsOf(const PacketIndex& index, const CopyTarget& target);

// Why packets of clip cannot follow those of reference in one stream, or
// empty when they can: the same codec, profile, size, pixel shape and
// format and colour tags.
std::string MismatchWith(const PacketIndex& clip, const PacketIndex& reference);

// The first cut at or after frame, or -1; the last cut at or before it, or -1.
int CutAtOrAfter(const CopyFacts& facts, int frame);
int CutAtOrBefore(const CopyFacts& facts, int frame);
