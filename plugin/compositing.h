// Compositing: the host's optional mask transform, then the host's blend of
// the two clips into the destination region under the mask.
#pragma once

#include <cstdint>

#include "host/eff_frame_params.h"
#include "plugin/frame_geometry.h"
#include "plugin/scratch_block.h"

// Entered with the reveal mask complete and locked; releases it (and the
// transformed mask) on every path. 1, or -1 when the second block cannot be
// obtained, in which case nothing is written.
std::int32_t CompositeMask(const EffFrameParams& params, const FrameRegion& region, ScratchBlock& revealMask,
                           std::uint32_t hostValue);
