// The road of one frame, common to both renderers: the enabled test, the
// region, the end states, the mask block, the mask and the compositing.
// The renderers differ only in how they prepare the curves and build the mask.
#pragma once

#include <cstdint>

#include "plugin/eff_frame_params.h"
#include "render/reveal_frame.h"
#include "shape/curve_double.h"

struct MaskRenderer {
    // Runs once per mask, before the mask block is obtained.
    void (*prepareCurves)(CurveWorkState& state);
    // Fills frame.width x frame.height bytes.
    void (*buildMask)(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask);
};

std::int32_t RenderFrame(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue,
                         const MaskRenderer& renderer);
