// zebhost join: one finished video from two clips or more. Each clip plays
// up to its transition into the next, whose frames come from the module,
// and the sound crosses over the same span. The Windows build links
// join_run_unavailable.cpp instead, which refuses.
#pragma once

#include <string>

#include "tools/zebhost/module/effect_module.h"
#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/join_plan.h"
#include "tools/zebhost/video/video_encoder.h"

// Whether this build can join; if not, the one-line reason.
bool JoinAvailable(std::string* reason);

// Checks the output file's name and folder before anything runs.
bool CheckJoinOutput(const std::string& path, const JoinPlan& plan, std::string* error);

// ffmpeg's settings for the joined video: the size, rate and container, each
// clip's share of the sound and the crossfades.
EncoderSettings JoinEncoderSettings(const JoinPlan& plan, const std::string& out);

// Writes the video under a temporary name and renames it into place at the
// end; on an error, Ctrl-C or SIGTERM nothing is left behind.
bool RunJoin(const HostOptions& options, const JoinPlan& plan, const EffectModule& module, std::string* error);
