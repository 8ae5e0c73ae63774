// What one frame of the transition is drawn with, and the rules that turn
// the user's property values into it. No MLT here: the service reads its
// properties and hands the numbers over, so the rules are plain functions.
#pragma once

#include <cstdint>

#include "render/mask_kernel.h"

struct RevealSettings {
    double progress;  // 0 the outgoing clip, 1 the incoming one
    float centreX;    // 0 the left edge, 1 the right edge
    float centreY;    // 0 the top edge, 1 the bottom edge
    bool closing;     // the shape closes around the outgoing clip instead of opening
    double softEdge;  // fraction of the picture's shorter side, 0 a hard edge
    Renderer renderer;
    std::int32_t threads;  // the threads property as given (unset: 1); BandCountOf makes it bands
};

// The progress of a frame from its place between the transition's first and
// last frames: 0 on the first, 1 on the last, linear between; a transition
// of one frame is at its end. Places outside are held at the nearer end.
double ProgressOfPlace(std::int64_t position, std::int64_t in, std::int64_t out);

// A number the user gave, held to [low, high]; NaN (and a value that was not
// given) takes the fallback.
double HeldInRange(double value, double low, double high, double fallback);

// The threads property (unset reads as 1): 1 or anything below 0 draws on
// the calling thread alone; 0 takes as many bands as MLT's slice pool has
// threads (poolSize); N > 1 draws N bands, at most one a row.
std::int32_t BandCountOf(std::int32_t threads, std::int32_t poolSize, std::int32_t rows);
