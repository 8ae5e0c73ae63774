// The smart join: where neighbouring clips allow it, their packets are
// copied as they are and only a span around each transition is encoded
// again, from the last IDR frame at or before the transition's start to
// the first at or after its end. The sound is copied likewise outside the
// crossfades where every clip's allows it, else encoded whole by ffmpeg in
// parallel with the spans. Native build only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/join_plan.h"
#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/packets/copy_facts.h"
#include "tools/zebhost/packets/packet_index.h"

struct SmartClip {
    PacketIndex index;
    CopyFacts facts;
    bool sameStream = false;  // its packets can go into the joined stream
    bool copied = false;      // frames [from, to) of it are copied
    int from = 0, to = 0;
    std::string reason;       // why it is not copied
};

struct SmartPlan {
    std::vector<SmartClip> clips;
    int reference = -1;       // the first clip copied: the stream takes its format
    int delay = 0;            // the copied packets' largest decode lead, in frames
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

// Writes temporary; frames counts what the video holds.
bool RunSmartJoin(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module,
                  const std::string& out, const std::string& temporary, int* frames,
                  std::string* error);
