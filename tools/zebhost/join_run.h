// zebhost join: one finished video from two clips. The outgoing clip plays up
// to the transition, the transition's frames come from the module, then the
// incoming clip plays on; the sound crosses over the same span. The
// Windows build links join_run_unavailable.cpp instead, which refuses.
#pragma once

#include <string>

#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/transition_plan.h"

// Whether this build can join; if not, the one-line reason.
bool JoinAvailable(std::string* reason);

// Checks the output file's name and folder before anything runs.
bool CheckJoinOutput(const std::string& path, const TransitionPlan& plan, std::string* error);

// Writes the video under a temporary name and renames it into place at the
// end; on an error, Ctrl-C or SIGTERM nothing is left behind.
bool RunJoin(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module,
             std::string* error);
