// A join of two clips or more, settled before anything is written: each
// clip's frames, each transition's length, place and record, and the frame
// every clip is decoded at. Clip k plays from the end of transition k-1 to
// the start of transition k, which ends the part of it that is used.
#pragma once

#include <string>
#include <vector>

#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/module/frame_call.h"
#include "tools/zebhost/video/clip_source.h"
#include "tools/zebhost/video/video_decoder.h"

struct JoinTransition {
    int frameCount = 0;
    int outgoingStartFrame = 0;  // in its outgoing clip's frames
    TransitionRecord record;
    std::string title;  // "the transition", "transition 2 (b.mp4 to c.mp4)"
};

struct JoinPlan {
    std::vector<ClipSource> clips;
    std::vector<int> clipFrames;              // at the rate; a still's are those it is held for
    std::vector<JoinTransition> transitions;  // transitions[k] is between clips k and k+1
    int width = 0;
    int height = 0;
    double fps = 25;
    std::string rateText = "25";
    FitMode fit = FitMode::Fit;
    SmartMode smart = SmartMode::Auto;
};

bool PlanJoin(const HostOptions& options, JoinPlan* plan, std::string* error);

// The first frame of clip k that plays after its incoming transition, and
// the frame its part ends before (its outgoing transition's end).
int ClipFirstFrame(const JoinPlan& plan, int clip);
int ClipEndFrame(const JoinPlan& plan, int clip);

// Where clip k's own frames (after its incoming transition) start in the
// joined video, and the joined video's frames.
int ClipStartInJoin(const JoinPlan& plan, int clip);
int JoinFrameCount(const JoinPlan& plan);

// How a video clip's frames are decoded for the plan.
VideoFrameFormat JoinFrameFormat(const JoinPlan& plan, const ClipSource& clip);
