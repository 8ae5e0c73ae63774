/*
 * Hands its arguments unchanged to the shared RenderFrame, choosing kFastFpuKernel as the kernel.
 */
#include "plugin/apply_effect.h"

#include "plugin/render_frame.h"

std::int32_t ApplyEffectFpu(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue) {
    return RenderFrame(enabled, params, hostValue, kFastFpuKernel);
}
