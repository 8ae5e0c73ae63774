/*
 * Binds the FPU curve loader and mask builder into one renderer and hands it to RenderFrame with
 * the host's arguments unchanged.
 */
#include "render/apply_effect.h"

#include "render/fast_mask_fpu.h"
#include "render/render_frame.h"

namespace {

void BuildFpuMask(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask) {
    BuildFastRevealMaskFpu(frame, state, mask);
}

constexpr MaskRenderer kFpuRenderer{LoadCurveWorkKnots, BuildFpuMask};

}  // namespace

std::int32_t ApplyEffectFpu(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue) {
    return RenderFrame(enabled, params, hostValue, kFpuRenderer);
}
