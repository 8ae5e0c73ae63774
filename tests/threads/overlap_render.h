// Overlapping frame calls: many threads render different frames at once, and
// every destination must equal that of the same frame rendered alone.
//
// The outgoing clip is white and the incoming one black, so the blend writes
// each weight itself into the three bytes of its pixel: the destination
// holds the mask the call produced, without any process-wide record of the
// host calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/eff_frame_params.h"

using ApplyEffectEntry = std::int32_t (*)(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue);

// Runs body(thread, context) on `threads` threads at once and waits for all.
using ThreadBody = void (*)(int thread, void* context);
void RunOnThreads(int threads, ThreadBody body, void* context);

struct OverlapPlan {
    int threads;
    int framesPerThread;
    std::uint32_t seed;
    // Frame i is rendered through entries[i % entries.size()], alone and
    // overlapped alike.
    std::vector<ApplyEffectEntry> entries;
};

struct OverlapOutcome {
    long framesRendered = 0;   // in the overlapping run
    long framesDifferent = 0;  // destination or result unlike the lone render
    std::string firstDifference;
    // The lone renders, one destination per frame, to compare runs with.
    std::vector<std::vector<std::uint8_t>> loneDestinations;
};

OverlapOutcome RenderOverlapping(const OverlapPlan& plan);

// Frames each thread renders: REVEAL_OVERLAP_FRAMES when set (for long runs
// by hand), else 100; 0 when the variable holds no positive integer.
int OverlapFramesPerThread();

// Number of frames whose lone destinations differ between two outcomes.
long FramesThatDiffer(const OverlapOutcome& a, const OverlapOutcome& b);
