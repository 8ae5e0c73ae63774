// The module's two exports, as the host calls them.
#pragma once

#include <cstdint>

#include "host/eff_frame_params.h"
#include "host/eff_info.h"

#if defined(_WIN32) && defined(__i386__)
// A host may call with only 4-byte stack alignment.
#define ZEB_EXPORT_ENTRY __attribute__((force_align_arg_pointer)) __cdecl
#else
#define ZEB_EXPORT_ENTRY
#endif

extern "C" {
std::int32_t ZEB_EXPORT_ENTRY zbDLLGetEffInfo(EffInfo* info);
std::int32_t ZEB_EXPORT_ENTRY zbDLLApplyEffect(std::int32_t enabled, const EffFrameParams* params,
                                               std::uint32_t hostValue);
}
