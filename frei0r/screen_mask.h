// The reveal mask of one frame as a top-down picture sees it. Every caller
// of the .zeb's mask builders in the frei0r module goes through here, so a
// faster kernel with the same result changes only this file.
#pragma once

#include <cstdint>

#include "shape/curve_double.h"

enum class MaskRenderer { Automatic, Sse, Fpu };

struct ScreenMaskRequest {
    std::int32_t width;
    std::int32_t height;
    float progress;  // strictly between 0 and 1; the ends are copies
    float centreX;   // 0 = left edge, 1 = right edge
    float centreY;   // 0 = top edge, 1 = bottom edge, as on screen
    bool reverse;
    MaskRenderer renderer;
};

// Automatic means SSE when the processor executes it.
MaskRenderer ResolveMaskRenderer(MaskRenderer choice);

// Writes width x height bytes, row 0 at the top of the picture: 0xFF where
// the outgoing clip shows, 0x00 where the incoming one does. The bytes are
// those the .zeb builds for the same region, its bottom-up rows reversed.
// state is the caller's own, so instances on several threads do not meet.
void BuildScreenMask(const ScreenMaskRequest& request, CurveWorkState& state, std::uint8_t* mask);
