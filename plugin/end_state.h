// The two end states of the transition: at a progress of exactly 0 the
// outgoing clip, at exactly 1 the incoming clip, copied row by row.
#pragma once

#include <cstdint>

#include "plugin/frame_geometry.h"

enum class EndState { None, Outgoing, Incoming };

// Exact single-precision comparison; -0.0 counts as 0.
EndState EndStateOf(float progress);

// Copies 3 x width bytes of each region row from source into the destination.
void CopyRegionRows(const FrameRegion& region, const std::uint8_t* source);
