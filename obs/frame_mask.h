// The processor's share of a frame: the library's mask at the frame's own
// size, softened when asked. No graphics here, so that the tests and the
// benchmark reach the same code as the plug-in.
#pragma once

#include <cstdint>
#include <vector>

#include "obs/reveal_properties.h"
#include "render/outline_limits.h"

// The mask and what softening it needs, kept from frame to frame and
// grown when the frame does.
struct FrameMask {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> mask;  // width x height, row 0 the picture's bottom
    std::vector<std::uint8_t> featherScratch;
    std::vector<std::uint32_t> columnSums;
    // Each renderer's bin curves, the same on every frame: formed on its
    // first frame.
    OutlineBinCurves binCurves[2];
    bool binCurvesFormed[2] = {false, false};
};

// Writes frame.mask for progress strictly between 0 and 1: 0xFF where the
// outgoing scene shows, 0x00 where the incoming one does, in between on a
// soft edge. The rows are the library's, bottom-up, the same bytes as the
// .zeb's for the same size, progress, centre and direction. May throw
// std::bad_alloc.
void DrawFrameMask(FrameMask& frame, const RevealObsSettings& settings, std::int32_t width, std::int32_t height,
                   float progress);
