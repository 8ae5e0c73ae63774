// Access to the effect module's two exports. The Windows build loads the
// module file at run time, as an editor does; the native build has the
// plug-in linked in. Both choose the module's renderer through the CPU
// library's override, the environment variable REVEAL_CPU_SSE, which it
// reads on every call.
#pragma once

#include <cstdint>
#include <string>

#include "host/eff_frame_params.h"
#include "host/eff_info.h"
#include "render/renderer_choice.h"

#ifdef _WIN32
#define ZEBHOST_MODULE_CALL __cdecl
#else
#define ZEBHOST_MODULE_CALL
#endif

using GetEffInfoFunction = std::int32_t(ZEBHOST_MODULE_CALL*)(EffInfo* info);
using ApplyEffectFunction = std::int32_t(ZEBHOST_MODULE_CALL*)(std::int32_t enabled, const EffFrameParams* params,
                                                               std::uint32_t hostValue);

struct EffectModule {
    GetEffInfoFunction getEffInfo = nullptr;
    ApplyEffectFunction applyEffect = nullptr;
    void* handle = nullptr;  // the loaded library, when there is one
    std::string origin;      // the module file, or "linked in"
};

// Sets or clears REVEAL_CPU_SSE; call before loading the module.
void SelectRenderer(RendererChoice renderer);

// path empty: the default module. On failure the one-line error names the
// module and the missing export or the loader's error code.
bool LoadEffectModule(const std::string& path, EffectModule* module, std::string* error);

void UnloadEffectModule(EffectModule* module);

// The renderer the module runs: it asks the host's CPU library on every call
// and takes SSE on a nonzero answer, so this asks that library, as loaded
// for the module, the same question. False when no such library is loaded.
bool RendererOfModule(const EffectModule& module, Renderer* renderer);
