/*
 * Runs the effect for tests, either straight in one renderer or through the exported entry with
 * the CPU answer forced. The mask path resets the host's record first and reads it after the call,
 * so the weights returned belong to that one frame.
 */
#include "frame_fixture.h"

#include "plugin/exports.h"
#include "plugin/apply_effect.h"

std::int32_t CallRenderer(Renderer renderer, std::int32_t enabled, const EffFrameParams* params,
                          std::uint32_t hostValue) {
    return renderer == Renderer::Sse ? ApplyEffectSse(enabled, params, hostValue)
                                     : ApplyEffectFpu(enabled, params, hostValue);
}

std::vector<std::uint8_t> RenderWeightMask(Renderer renderer, const MaskRecord& record) {
    HostFrames frames = MakeHostFrames(record.width, record.height);
    frames.params.progress = record.progress;
    frames.params.centerX = record.centerX;
    frames.params.centerY = record.centerY;
    frames.params.options = record.options;
    NativeHostReset();
    NativeHostSetCpuAnswer(renderer == Renderer::Sse ? 1 : 0);
    const std::int32_t result = zbDLLApplyEffect(1, &frames.params, 0);
    const NativeHostLog log = NativeHostCalls();
    NativeHostClearCpuAnswer();
    EXPECT_EQ(result, 1);
    // ADD_FAILURE does not stop the test, so the empty return keeps index 0 from being read.
    if (log.blendCalls.size() != 1) {
        ADD_FAILURE() << "expected one blend, got " << log.blendCalls.size();
        return {};
    }
    return log.blendCalls[0].weightBytes;
}
