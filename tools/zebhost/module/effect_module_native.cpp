/*
 * Serves the build with the plug-in linked in: loading only points the module struct at the
 * plug-in's two functions, so there is no library to open or release, and the renderer is steered
 * through the process environment.
 */
#include "tools/zebhost/module/effect_module.h"

#include <cstdlib>

#include "host/host_api.h"
#include "hostlibs/native/native_host.h"
#include "plugin/exports.h"

void SelectRenderer(RendererChoice renderer) {
    if (renderer == RendererChoice::Automatic) {
        unsetenv("REVEAL_CPU_SSE");
    } else {
        // The final 1 makes the call replace a value that is already set, for example one
        // inherited from the shell.
        setenv("REVEAL_CPU_SSE", renderer == RendererChoice::Sse ? "1" : "0", 1);
    }
}

bool LoadEffectModule(const std::string& path, EffectModule* module, std::string* error) {
    if (!path.empty()) {
        *error = "--module needs the Windows build of zebhost; this one has the plug-in linked in";
        return false;
    }
    // The call record is for tests; a long transition would pile it up.
    NativeHostRecord(false);
    module->getEffInfo = &zbDLLGetEffInfo;
    module->applyEffect = &zbDLLApplyEffect;
    module->handle = nullptr;
    module->origin = "linked in";
    return true;
}

void UnloadEffectModule(EffectModule* module) { *module = EffectModule{}; }

// Calls CpuSupportsSse directly, so it needs no loaded module and has no failure case.
bool RendererOfModule(const EffectModule& module, Renderer* renderer) {
    (void)module;
    *renderer = CpuSupportsSse() != 0 ? Renderer::Sse : Renderer::Fpu;
    return true;
}
