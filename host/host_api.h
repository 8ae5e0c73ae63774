// The host library functions the plug-in calls. On Windows they are imported
// from the host's DLLs (GetZEBRCInstance by name, the others by ordinal);
// natively the stand-in host library provides them.
#pragma once

#include <cstdint>

#include "platform/win32.h"

#ifdef _WIN32
#define ZEB_HOST_CALL __cdecl
#else
#define ZEB_HOST_CALL
#endif

extern "C" {

// zebrc.dll: the module whose string resources 61, 62 and 63 hold the
// effect's name, group name and description.
HINSTANCE ZEB_HOST_CALL GetZEBRCInstance(void);

// hokcpuinf.dll, ordinal 6: nonzero when the processor executes SSE.
std::int32_t ZEB_HOST_CALL CpuSupportsSse(void);

// ZEB32.dll, ordinal 12: reworks sourceMask into targetMask (same size,
// packed rows). Negative result on failure.
std::int32_t ZEB_HOST_CALL TransformMask(const std::uint8_t* sourceMask, std::uint8_t* targetMask, std::int32_t width,
                                         std::int32_t height, std::int32_t maskParam, std::uint32_t options,
                                         std::uint32_t hostValue);

// ZEB32.dll, ordinal 11: writes the destination region from the two clip
// regions under the weight mask (0xFF outgoing, 0x00 incoming).
std::int32_t ZEB_HOST_CALL BlendByMask(std::uint8_t* destination, const std::uint8_t* outgoing,
                                       const std::uint8_t* incoming, const std::uint8_t* weightMask,
                                       std::int32_t blendParam, std::int32_t width, std::int32_t height,
                                       std::int32_t rowStride, std::int32_t optionTransformFlag,
                                       std::int32_t paramTransformFlag);
}
