/*
 * Decides, clip by clip, which frames of a join can be taken over as packets and which stretches
 * of the joined video must be encoded. PlanSmartJoin reads each video's packet index, tests it
 * against the join's size and rate, and compares it with the first clip copied. From the ranges
 * that pass it settles the sound and then derives the spans, both of which need the finished
 * copied flags. A clip that fails keeps its reason in its SmartClip, and SmartExceptions gathers
 * these reasons into one text.
 */
#include "tools/zebhost/smart_plan.h"

#include <algorithm>
#include <cstdlib>

#include "tools/zebhost/video/split_text.h"
#include "tools/zebhost/video/video_encoder.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

CopyTarget TargetOf(const JoinPlan& plan, int clip) {
    CopyTarget target;
    target.width = plan.width;
    target.height = plan.height;
    std::vector<std::string> parts = SplitText(plan.rateText, '/');
    // A rate text of "30000/1001" gives 30000 over 1001; a plain "25" has no second part and gets
    // the denominator 1.
    target.rateNumerator = std::atoi(parts[0].c_str());
    target.rateDenominator = parts.size() == 2 ? std::atoi(parts[1].c_str()) : 1;
    target.frames = plan.clipFrames[clip];
    return target;
}

// The sound is copied when every clip is, each with AAC sound the splice
// can cut.
void SettleSound(const JoinPlan& plan, SmartPlan* smart) {
    // The first clip that rules copying out ends the search, so soundReason names that clip alone
    // and soundCopied keeps its default of false.
    for (std::size_t clip = 0; clip < plan.clips.size(); ++clip) {
        const ClipSource& source = plan.clips[clip];
        if (!smart->clips[clip].copied) {
            smart->soundReason = ClipName(source) + " is not copied";
            return;
        }
        if (!source.video.hasAudio) {
            smart->soundReason = ClipName(source) + " has no sound";
            return;
        }
    }
    // An empty reason means the splice has no objection, so the two fields cannot disagree.
    smart->soundReason = SoundSpliceReason(SoundParts(plan));
    smart->soundCopied = smart->soundReason.empty();
}

}  // namespace

std::string ClipName(const ClipSource& clip) { return clip.title + " " + clip.name; }

// For example, a clip that starts at join frame 100 with its own first frame 20 has its frame 50
// at join frame 130.
int JoinFrameOf(const JoinPlan& plan, int clip, int frame) {
    return ClipStartInJoin(plan, clip) + frame - ClipFirstFrame(plan, clip);
}

// transitions[clip] lies between this clip and the next, so the last clip has no entry there and
// ends with its own frames.
int OwnEnd(const JoinPlan& plan, int clip) {
    return clip + 1 == static_cast<int>(plan.clips.size()) ? plan.clipFrames[clip]
                                                           : plan.transitions[clip].outgoingStartFrame;
}

std::vector<SoundPart> SoundParts(const JoinPlan& plan) {
    std::vector<SoundPart> parts;
    for (int clip = 0; clip < static_cast<int>(plan.clips.size()); ++clip) {
        SoundPart part;
        part.path = plan.clips[clip].name;
        part.end = SamplesFor(ClipEndFrame(plan, clip), plan.fps);
        // The last clip has no clip to fade into, so its crossfade keeps the default.
        if (clip + 1 < static_cast<int>(plan.clips.size())) {
            part.crossfade = SamplesFor(plan.transitions[clip].frameCount, plan.fps);
        }
        parts.push_back(part);
    }
    return parts;
}

bool PlanSmartJoin(const JoinPlan& plan, SmartPlan* smart, std::string* reason) {
    // zebhost says what went wrong in its own one line.
    av_log_set_level(AV_LOG_QUIET);
    const int count = static_cast<int>(plan.clips.size());
    // Only the clips are reset here. The reference, delay, spans and copiedFrames build on what
    // they hold, so the caller passes a fresh SmartPlan.
    smart->clips.assign(count, SmartClip{});
    for (int clip = 0; clip < count; ++clip) {
        SmartClip& entry = smart->clips[clip];
        const ClipSource& source = plan.clips[clip];
        if (source.kind != ClipKind::Video) {
            entry.reason = "it is a still";
            continue;
        }
        std::string error;
        if (!ReadPacketIndex(source.name, &entry.index, &error)) {
            entry.reason = error;
            continue;
        }
        entry.facts = CopyFactsOf(entry.index, TargetOf(plan, clip));
        if (!entry.facts.copyable) {
            entry.reason = entry.facts.reason;
            continue;
        }
        if (smart->reference >= 0) {
            entry.reason = MismatchWith(entry.index, smart->clips[smart->reference].index);
            if (!entry.reason.empty()) continue;
        }
        // Set before the cuts are looked for, so a clip with matching packets but no stretch to
        // copy still counts as the same stream.
        entry.sameStream = true;
        // From the first IDR after its incoming transition to the last one
        // before its outgoing transition (or its end).
        const int from = CutAtOrAfter(entry.facts, ClipFirstFrame(plan, clip));
        const int to = CutAtOrBefore(entry.facts, OwnEnd(plan, clip));
        // A negative to needs no test of its own, as it can't exceed a from that is zero or more.
        if (from < 0 || to <= from) {
            entry.reason = "it holds no IDR frame between its transitions to copy from";
            continue;
        }
        if (smart->reference < 0) smart->reference = clip;
        entry.copied = true;
        entry.from = from;
        entry.to = to;
        smart->delay = std::max(smart->delay, entry.facts.delay);
        smart->copiedFrames += to - from;
    }
    if (smart->reference < 0) {
        *reason = "no clip can be copied: " + SmartExceptions(plan, *smart);
        return false;
    }
    // A clip before the first copied one was not compared with it: its
    // frames go into the spans as pictures unless it matches.
    for (int clip = 0; clip < smart->reference; ++clip) {
        SmartClip& entry = smart->clips[clip];
        if (!entry.sameStream) continue;
        const std::string mismatch = MismatchWith(entry.index, smart->clips[smart->reference].index);
        if (!mismatch.empty()) {
            entry.sameStream = false;
            entry.reason = mismatch;
        }
    }
    SettleSound(plan, smart);
    // The spans are what the copies leave.
    int at = 0;
    // Walks the clips in join order, with at as the end of the last copied range. In a join of 300
    // frames with copies of [0, 90) and [120, 300), the one span is {90, 120}; copies that touch
    // leave none.
    for (int clip = 0; clip < count; ++clip) {
        const SmartClip& entry = smart->clips[clip];
        if (!entry.copied) continue;
        const int start = JoinFrameOf(plan, clip, entry.from);
        if (start > at) smart->spans.push_back({at, start});
        at = JoinFrameOf(plan, clip, entry.to);
    }
    if (at < JoinFrameCount(plan)) smart->spans.push_back({at, JoinFrameCount(plan)});
    return true;
}

std::string SmartExceptions(const JoinPlan& plan, const SmartPlan& smart) {
    std::string text;
    for (std::size_t clip = 0; clip < plan.clips.size(); ++clip) {
        if (smart.clips[clip].copied) continue;
        text += (text.empty() ? "" : "; ") + ClipName(plan.clips[clip]) + ": " + smart.clips[clip].reason;
    }
    return text;
}
