// The built module as a Windows host sees it: reveal.zeb loaded from the
// test program's own folder, beside the stand-in host DLLs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/eff_frame_params.h"
#include "host/eff_info.h"
#include "render/mask_kernel.h"

using GetEffInfoFunction = std::int32_t(__cdecl*)(EffInfo*);
using ApplyEffectFunction = std::int32_t(__cdecl*)(std::int32_t, const EffFrameParams*, std::uint32_t);

struct LoadedModule {
    HMODULE handle = nullptr;
    DWORD loadError = 0;
    GetEffInfoFunction getEffInfo = nullptr;
    ApplyEffectFunction applyEffect = nullptr;
};

inline std::string ProgramDirectory() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string directory(path, length);
    return directory.substr(0, directory.find_last_of("\\/") + 1);
}

// Loaded once per process; handle is null (with loadError) when it failed.
inline const LoadedModule& RevealModule() {
    static const LoadedModule module = [] {
        LoadedModule loaded;
        loaded.handle = LoadLibraryA((ProgramDirectory() + "reveal.zeb").c_str());
        if (loaded.handle == nullptr) {
            loaded.loadError = GetLastError();
            return loaded;
        }
        loaded.getEffInfo = reinterpret_cast<GetEffInfoFunction>(
            reinterpret_cast<void*>(GetProcAddress(loaded.handle, "zbDLLGetEffInfo")));
        loaded.applyEffect = reinterpret_cast<ApplyEffectFunction>(
            reinterpret_cast<void*>(GetProcAddress(loaded.handle, "zbDLLApplyEffect")));
        return loaded;
    }();
    return module;
}

// Forces one renderer through the CPU-information library's override.
inline void ForceRenderer(Renderer renderer) {
    _putenv(renderer == Renderer::Sse ? "REVEAL_CPU_SSE=1" : "REVEAL_CPU_SSE=0");
}
inline void ReleaseRenderer() { _putenv("REVEAL_CPU_SSE="); }
