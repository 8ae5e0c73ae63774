/*
 * Decides whether a clip's packets can be copied into a joined video without re-encoding, and at
 * which frames the copy may begin or end. CopyFactsOf checks picture format and timing against the
 * target, stopping at the first obstacle, and then walks the packets in decode order to collect
 * the cuts. MismatchWith compares one clip with another, and the two lookups round a frame number
 * to a cut. Throughout, an empty string means no objection.
 */
#include "tools/zebhost/packets/copy_facts.h"

#include <algorithm>

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace {

// A reason the clip is not a plain progressive SDR picture of the target.
std::string PictureReason(const PacketIndex& index, const CopyTarget& target) {
    if (index.codec != "h264" && index.codec != "hevc") {
        return "it is " + index.codec + ", and zebhost copies H.264 and HEVC only";
    }
    if (index.pixelFormat != "yuv420p") {
        return "its pixel format is " + index.pixelFormat + ", not 8-bit 4:2:0 (yuv420p)";
    }
    // Only a plainly progressive stream: an unstated order may be fields.
    if (index.fieldOrder == "unknown") return "its field order is not stated";
    if (index.fieldOrder != "progressive") return "it is interlaced";
    if (index.colourTransfer == AVCOL_TRC_SMPTE2084 || index.colourTransfer == AVCOL_TRC_ARIB_STD_B67) {
        return "it is HDR";
    }
    if (index.rotated) return "it is stored rotated";
    if (index.width != target.width || index.height != target.height) {
        return "it is " + std::to_string(index.width) + "x" + std::to_string(index.height) +
               ", not the joined video's " + std::to_string(target.width) + "x" + std::to_string(target.height);
    }
    // A numerator of 0 or less passes as square pixels.
    if (index.sampleAspectNumerator > 0 && index.sampleAspectNumerator != index.sampleAspectDenominator) {
        return "its pixels are not square";
    }
    // Cross-multiplied, so that equal rates in different terms match exactly: 30000/1001 and
    // 60000/2002 both give 60060000.
    if (static_cast<long long>(index.rateNumerator) * target.rateDenominator !=
        static_cast<long long>(target.rateNumerator) * index.rateDenominator) {
        return "its rate " + std::to_string(index.rateNumerator) + "/" + std::to_string(index.rateDenominator) +
               " is not the joined video's";
    }
    return "";
}

std::string TimingReason(const PacketIndex& index, const CopyTarget& target) {
    if (index.frameTicks == 0 || !index.evenSteps) return "its frame rate is variable";
    if (index.discardedPackets) return "an edit list drops some of its frames";
    if (index.videoStart != 0 || index.audioStart != index.videoStart) {
        return "its streams do not start together at 0";
    }
    if (static_cast<int>(index.packets.size()) != target.frames) {
        return "its packets hold " + std::to_string(index.packets.size()) + " frames, its header " +
               std::to_string(target.frames);
    }
    // A keyframe that is not IDR does not reset the references, so later packets may still depend
    // on frames before it.
    for (const VideoPacket& packet : index.packets) {
        if (packet.key && !packet.idr) return "its GOPs are open (keyframes that are not IDR frames)";
    }
    return "";
}

}  // namespace

CopyFacts CopyFactsOf(const PacketIndex& index, const CopyTarget& target) {
    CopyFacts facts;
    facts.reason = PictureReason(index, target);
    if (facts.reason.empty()) facts.reason = TimingReason(index, target);
    if (!facts.reason.empty()) return facts;
    // An IDR at decode place p showing frame f is a cut when the p packets
    // before it show frames 0 to p-1 only: then f is p, and the frames from
    // f on are all decoded from p on.
    const int count = static_cast<int>(index.packets.size());
    // The highest frame shown so far, -1 before the first packet. With no frame repeated, a
    // maximum of place - 1 over place packets means that exactly the frames before place have been
    // seen.
    int shownBefore = -1;
    for (int place = 0; place < count; ++place) {
        const VideoPacket& packet = index.packets[place];
        // Packets showing frames 0 3 1 2 4 7 5 6, with IDRs at places 0 and 4, give the cuts 0 and
        // 4.
        if (packet.idr && packet.frame == place && shownBefore == place - 1) facts.cuts.push_back(place);
        shownBefore = std::max(shownBefore, packet.frame);
        // The most places by which a packet is decoded later than its frame number; in that
        // example frame 1 sits at place 2, so the delay is 1.
        facts.delay = std::max(facts.delay, place - packet.frame);
    }
    // The end of the clip counts as a cut, so the list stays ascending and its last entry is the
    // frame count.
    facts.cuts.push_back(count);
    // More than one entry is needed because a clip without packets has the single cut 0, which is
    // just its end.
    facts.copyable = facts.cuts.size() > 1 && facts.cuts.front() == 0;
    if (!facts.copyable) facts.reason = "it does not start with an IDR frame";
    return facts;
}

// Size, rate and pixel format are not compared here, as CopyFactsOf already holds each clip to the
// target. Tags must be equal, so a stated value does not match an unstated one.
std::string MismatchWith(const PacketIndex& clip, const PacketIndex& reference) {
    if (clip.codec != reference.codec) return "its codec differs from the first copied clip's";
    if (clip.profile != reference.profile) return "its profile differs from the first copied clip's";
    if (clip.colourSpace != reference.colourSpace || clip.colourPrimaries != reference.colourPrimaries ||
        clip.colourTransfer != reference.colourTransfer || clip.colourRange != reference.colourRange) {
        return "its colour tags differ from the first copied clip's";
    }
    return "";
}

// With cuts 0, 4 and 8, frame 5 gives 8, frame 4 gives 4 and frame 9 gives -1. The binary search
// relies on the cuts being ascending; a clip rejected early has none and also gives -1.
int CutAtOrAfter(const CopyFacts& facts, int frame) {
    auto found = std::lower_bound(facts.cuts.begin(), facts.cuts.end(), frame);
    return found == facts.cuts.end() ? -1 : *found;
}

int CutAtOrBefore(const CopyFacts& facts, int frame) {
    // upper_bound finds the first cut past frame, so the one before it is the answer: 5 gives 4,
    // and 4 gives 4 itself. A frame before the first cut gives -1.
    auto found = std::upper_bound(facts.cuts.begin(), facts.cuts.end(), frame);
    return found == facts.cuts.begin() ? -1 : *(found - 1);
}
