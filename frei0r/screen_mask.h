// The reveal mask of one frame as a top-down picture sees it. Every mask of
// the frei0r module comes from here, so a faster kernel with the same result
// changes only the mask library.
#pragma once

#include <cstdint>

#include "render/renderer_choice.h"

struct ScreenMaskRequest {
    std::int32_t width;
    std::int32_t height;
    float progress;  // strictly between 0 and 1; the ends are copies
    float centreX;   // 0 = left edge, 1 = right edge
    float centreY;   // 0 = top edge, 1 = bottom edge, as on screen
    bool reverse;
    RendererChoice renderer;
};

// Writes width x height bytes, row 0 at the top of the picture: 0xFF where
// the outgoing clip shows, 0x00 where the incoming one does. The bytes are
// those the .zeb builds for the same region, its bottom-up rows reversed.
// Nothing is shared between calls, so instances on several threads do not
// meet.
void BuildScreenMask(const ScreenMaskRequest& request, std::uint8_t* mask);
