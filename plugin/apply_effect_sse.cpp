#include "plugin/apply_effect.h"

#include "platform/floating_point_state.h"
#include "plugin/render_frame.h"

// The SSE side holds MXCSR itself: only here is SSE known to be present, and
// the x87 side of the module must not touch it. RenderFrame holds the x87
// unit, which the doubles of this side still use.
std::int32_t ApplyEffectSse(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue) {
    [[maybe_unused]] const MxcsrScope mxcsr;
    return RenderFrame(enabled, params, hostValue, kFastSseKernel);
}
