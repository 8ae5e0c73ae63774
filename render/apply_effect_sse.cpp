/*
 * Binds the SSE curve setup and mask builder into one renderer for RenderFrame.
 */
#include "render/apply_effect.h"

#include "render/fast_mask_sse.h"
#include "render/render_frame.h"

namespace {

// The SSE path needs only the shared knot count, so the working state is left as it came.
void PrepareSseCurves(CurveWorkState&) { SetCurveKnotCount(); }

void BuildSseMask(const RevealFrame& frame, CurveWorkState&, std::uint8_t* mask) {
    BuildFastRevealMaskSse(frame, mask);
}

constexpr MaskRenderer kSseRenderer{PrepareSseCurves, BuildSseMask};

}  // namespace

std::int32_t ApplyEffectSse(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue) {
    return RenderFrame(enabled, params, hostValue, kSseRenderer);
}
