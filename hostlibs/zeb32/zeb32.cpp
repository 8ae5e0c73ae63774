// ZEB32.dll: the host's imaging library, a blend under a weight mask and a
// feathering mask transform.
#include "host/host_api.h"
#include "hostlibs/common/environment_integer.h"
#include "hostlibs/zeb32/blend_by_mask.h"
#include "hostlibs/zeb32/feather_mask.h"

namespace {
// A negative integer here makes every TransformMask fail with that value, so
// tests under Wine can reach the plug-in's fallback.
constexpr const char* kFailTransformVariable = "REVEAL_ZEB32_FAIL_TRANSFORM";
}  // namespace

extern "C" std::int32_t ZEB_HOST_CALL BlendByMask(std::uint8_t* destination, const std::uint8_t* outgoing,
                                                  const std::uint8_t* incoming, const std::uint8_t* weightMask,
                                                  std::int32_t blendParam, std::int32_t width, std::int32_t height,
                                                  std::int32_t rowStride, std::int32_t optionTransformFlag,
                                                  std::int32_t paramTransformFlag) {
    (void)blendParam;
    (void)optionTransformFlag;
    (void)paramTransformFlag;
    BlendRegionUnderMask(destination, outgoing, incoming, weightMask, width, height, rowStride);
    return 1;
}

extern "C" std::int32_t ZEB_HOST_CALL TransformMask(const std::uint8_t* sourceMask, std::uint8_t* targetMask,
                                                    std::int32_t width, std::int32_t height, std::int32_t maskParam,
                                                    std::uint32_t options, std::uint32_t hostValue) {
    (void)hostValue;
    std::int32_t forcedResult = 0;
    if (ReadEnvironmentInteger(kFailTransformVariable, &forcedResult) && forcedResult < 0) return forcedResult;
    return FeatherMaskOutline(sourceMask, targetMask, width, height, maskParam, options);
}
