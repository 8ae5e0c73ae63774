/*
 * Blends the two clips into the destination under the reveal mask, which first passes through
 * TransformMask when the record asks for it. Without a transform the reveal mask is used directly
 * and no second block is needed. Otherwise the result goes to a second scratch block, and its sign
 * decides which mask is blended.
 */
#include "plugin/compositing.h"

#include "host/host_api.h"

namespace {

void Blend(const EffFrameParams& params, const FrameRegion& region, const std::uint8_t* weightMask,
           std::int32_t optionTransformFlag, std::int32_t paramTransformFlag) {
    BlendByMask(region.destination, region.outgoing, region.incoming, weightMask, params.blendParam, region.width,
                region.height, region.rowStride, optionTransformFlag, paramTransformFlag);
}

}  // namespace

std::int32_t CompositeMask(const EffFrameParams& params, const FrameRegion& region, ScratchBlock& revealMask,
                           std::uint32_t hostValue) {
    const std::int32_t paramTransformFlag = params.maskParam != 0 ? 1 : 0;
    // Either of the two flags is enough to call for the transform.
    const std::int32_t optionTransformFlag = (params.options & kOptionTransformBits) != 0 ? 1 : 0;

    if (paramTransformFlag == 0 && optionTransformFlag == 0) {
        Blend(params, region, revealMask.bytes, 0, 0);
        ReleaseScratchBlock(revealMask);
        return 1;
    }

    ScratchBlock transformedMask;
    // RenderFrame has already refused a product above INT32_MAX, so this one cannot wrap.
    const std::uint32_t maskBytes = std::uint32_t(region.width) * std::uint32_t(region.height);
    if (!AcquireScratchBlock(maskBytes, transformedMask)) {
        ReleaseScratchBlock(revealMask);
        return -1;
    }
    const std::int32_t transformed = TransformMask(revealMask.bytes, transformedMask.bytes, region.width, region.height,
                                                   params.maskParam, params.options, hostValue);
    // The flags go with the transformed mask only; the untransformed one is blended with both at
    // 0.
    if (transformed >= 0) {
        Blend(params, region, transformedMask.bytes, optionTransformFlag, paramTransformFlag);
    } else {
        // A transform the host cannot serve still gives the frame, with a hard edge.
        Blend(params, region, revealMask.bytes, 0, 0);
    }
    ReleaseScratchBlock(revealMask);
    ReleaseScratchBlock(transformedMask);
    return 1;
}
