// Checks the command line against the clips and settles the frame size and
// the record values, before the module is loaded or anything is written.
#pragma once

#include <string>

#include "tools/zebhost/video/clip_source.h"
#include "tools/zebhost/module/frame_call.h"
#include "tools/zebhost/cli/options.h"
#include "tools/zebhost/video/video_decoder.h"

struct TransitionPlan {
    ClipSource outgoing;
    ClipSource incoming;
    int width = 0;
    int height = 0;
    int frameCount = 0;
    double fps = 25;
    std::string rateText = "25";  // the rate as ffmpeg is given it
    FitMode fit = FitMode::Fit;
    // A video clip's frames at the rate; the transition uses the outgoing
    // clip's frames from outgoingStartFrame on and the incoming one's from 0.
    int outgoingFrames = 0;
    int incomingFrames = 0;
    int outgoingStartFrame = 0;
    TransitionRecord record;
    bool writeFiles = true;
};

constexpr int kGeneratedWidth = 640;
constexpr int kGeneratedHeight = 360;

bool PlanTransition(const HostOptions& options, TransitionPlan* plan, std::string* error);

// The record's values from the options, the region checked against the
// width x height frame.
bool SettleRecord(const HostOptions& options, int width, int height, TransitionRecord* record, std::string* error);

// "1.50 s".
std::string SecondsText(double seconds);

// The frame size a plan settled on, refused past kMaxFrameSide with the
// advice to give a smaller --size.
bool CheckFrameSize(int width, int height, std::string* error);

// "the 1.00 s transition (25 frames)", as errors name a transition's length.
std::string TransitionLengthText(int frameCount, double fps);

// How a video clip's frames are decoded into width x height frames at the
// rate, placed by fit.
VideoFrameFormat FrameFormatFor(const ClipSource& clip, int width, int height, const std::string& rateText,
                                FitMode fit);

// How a video clip's frames are decoded for the plan.
VideoFrameFormat ClipFrameFormat(const TransitionPlan& plan, const ClipSource& clip);
