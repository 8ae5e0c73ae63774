// The two renderers of one transition frame. Same arguments and results as
// zbDLLApplyEffect: 1 on success, -1 when scratch memory cannot be obtained
// or the region is malformed.
#pragma once

#include <cstdint>

#include "host/eff_frame_params.h"

// Single-precision curves on SSE, for processors that execute SSE.
std::int32_t ApplyEffectSse(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue);
// Double precision throughout on the x87 unit, for processors without SSE.
std::int32_t ApplyEffectFpu(std::int32_t enabled, const EffFrameParams* params, std::uint32_t hostValue);
