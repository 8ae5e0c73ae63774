// What the smart join copies: for each clip whether its packets can go into
// the joined stream and which of its frames are copied (from the first IDR
// frame after its incoming transition to the last before its outgoing
// one), the spans of the joined video left to encode, and whether the
// sound is copied too. Native build only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/zebhost/join_plan.h"
#include "tools/zebhost/packets/copy_facts.h"
#include "tools/zebhost/packets/packet_index.h"
#include "tools/zebhost/packets/sound_splice.h"

struct SmartClip {
    PacketIndex index;
    CopyFacts facts;
    bool sameStream = false;  // its packets can go into the joined stream
    bool copied = false;      // frames [from, to) of it are copied
    int from = 0, to = 0;
    std::string reason;  // why it is not copied
};

struct SmartPlan {
    std::vector<SmartClip> clips;
    int reference = -1;                      // the first clip copied: the stream takes its format
    int delay = 0;                           // the copied packets' largest decode lead, in frames
    std::vector<std::pair<int, int>> spans;  // encoded again: [first, end) frames of the join
    int copiedFrames = 0;
    // The sound: copied outside the crossfades, or encoded whole for this
    // reason.
    bool soundCopied = false;
    std::string soundReason;
};

// Whether the join can copy anything, and what; false with the reason
// (every clip's) when it copies nothing.
bool PlanSmartJoin(const JoinPlan& plan, SmartPlan* smart, std::string* reason);

// The clips that are encoded, with why: "clip 2 still.png: it is a still".
std::string SmartExceptions(const JoinPlan& plan, const SmartPlan& smart);

// "clip 2 b.mp4".
std::string ClipName(const ClipSource& clip);

// Clip k's own frame `frame` in the joined video; the frame its own part
// ends before (its outgoing transition's start, or its end).
int JoinFrameOf(const JoinPlan& plan, int clip, int frame);
int OwnEnd(const JoinPlan& plan, int clip);

// Each clip's share of the sound, for the splice.
std::vector<SoundPart> SoundParts(const JoinPlan& plan);
