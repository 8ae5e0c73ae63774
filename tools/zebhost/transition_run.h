// The frame loop: every frame of the transition through the module, and the
// files made from them.
#pragma once

#include <string>

#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/transition_plan.h"

// Renders and writes the transition; prints the summary line, the contact
// sheet's path and, on request, the timing. On failure everything written so
// far is removed and error holds a one-line reason.
bool RunTransition(const HostOptions& options, const TransitionPlan& plan, const EffectModule& module,
                   std::string* error);
