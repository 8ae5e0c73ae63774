// The smart join: where neighbouring clips allow it, their packets are
// copied as they are and only a span around each transition is encoded
// again, from the last IDR frame at or before the transition's start to
// the first at or after its end. The sound is copied likewise outside the
// crossfades where every clip's allows it, else encoded whole by ffmpeg in
// parallel with the spans. Native build only.
#pragma once

#include <string>

#include "tools/zebhost/join_plan.h"
#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/smart_plan.h"

// Writes temporary; frames counts what the video holds.
bool RunSmartJoin(const JoinPlan& plan, const SmartPlan& smart, const EffectModule& module, const std::string& out,
                  const std::string& temporary, int* frames, std::string* error);
