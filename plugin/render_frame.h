// The road of one frame, common to both renderers: the enabled test, the
// region, the end states, the mask block, the mask and the compositing.
// The renderers differ only in the mask kernel they name.
#pragma once

#include <cstdint>

#include "host/eff_frame_params.h"
#include "render/build_mask.h"

std::int32_t RenderFrame(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue,
                         const MaskKernel& kernel);
