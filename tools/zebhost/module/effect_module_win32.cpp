/*
 * Loads the module file and hands out its two exports as function pointers, together with the
 * library handle that keeps them callable. The renderer is picked through an environment variable,
 * which has to be set before the module is loaded. RendererOfModule then asks the CPU library
 * already in the process, so it gives an answer between loading and unloading. UnloadEffectModule
 * ends the life of the pointers along with the handle.
 */
#include "tools/zebhost/module/effect_module.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The result keeps its trailing slash, so a file name can be appended directly. A return of
// MAX_PATH means the path was cut off; that and a failure give an empty string, and
// LoadEffectModule then passes the bare file name to the system's own search.
std::string ExecutableFolder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    std::string folder(path, length);
    std::size_t slash = folder.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

bool IsAbsolute(const std::string& path) {
    return (path.size() > 1 && path[1] == ':') || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

}  // namespace

void SelectRenderer(RendererChoice renderer) {
    // Null stands for no override: it deletes the variable from the process environment, and the
    // empty assignment below does the same in the C runtime's copy.
    const char* value = renderer == RendererChoice::Sse ? "1" : renderer == RendererChoice::Fpu ? "0" : nullptr;
    // Both the process environment and the C runtime's copy of it: the CPU
    // library may read either.
    SetEnvironmentVariableA("REVEAL_CPU_SSE", value);
    _putenv(value ? (std::string("REVEAL_CPU_SSE=") + value).c_str() : "REVEAL_CPU_SSE=");
}

bool LoadEffectModule(const std::string& path, EffectModule* module, std::string* error) {
    std::string file = path.empty() ? ExecutableFolder() + "reveal.zeb" : path;
    // With a full path, the module's own folder is searched for the host
    // libraries it imports.
    HMODULE library = IsAbsolute(file) ? LoadLibraryExA(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                                       : LoadLibraryA(file.c_str());
    if (library == nullptr) {
        // Read at once, because later calls can overwrite the thread's last error.
        DWORD code = GetLastError();
        *error = "cannot load module " + file + ": LoadLibrary error " + std::to_string(code) +
                 (code == 126   ? " (the file or a DLL it imports is missing)"
                  : code == 193 ? " (not a 32-bit Windows DLL)"
                                : "");
        return false;
    }
    FARPROC getEffInfo = GetProcAddress(library, "zbDLLGetEffInfo");
    FARPROC applyEffect = GetProcAddress(library, "zbDLLApplyEffect");
    if (getEffInfo == nullptr || applyEffect == nullptr) {
        *error = "module " + file + " lacks the export " +
                 (getEffInfo == nullptr ? "zbDLLGetEffInfo" : "zbDLLApplyEffect");
        // The module struct is filled in after both exports are found, so a failure here leaves
        // the caller's struct unchanged and no library reference held.
        FreeLibrary(library);
        return false;
    }
    module->getEffInfo = reinterpret_cast<GetEffInfoFunction>(reinterpret_cast<void*>(getEffInfo));
    module->applyEffect = reinterpret_cast<ApplyEffectFunction>(reinterpret_cast<void*>(applyEffect));
    module->handle = library;
    module->origin = file;
    return true;
}

void UnloadEffectModule(EffectModule* module) {
    // The export pointers dangle once the library is freed, so the whole struct is reset; a second
    // call then finds a null handle and frees nothing.
    if (module->handle != nullptr) FreeLibrary(static_cast<HMODULE>(module->handle));
    *module = EffectModule{};
}

bool RendererOfModule(const EffectModule& module, Renderer* renderer) {
    (void)module;
    // The module imports CpuSupportsSse by ordinal 6, so its library is
    // loaded as long as the module is.
    HMODULE library = GetModuleHandleA("hokcpuinf.dll");
    // GetModuleHandleA takes no reference, so there is nothing to release. A library that is not
    // loaded and a missing ordinal both end as a null query.
    FARPROC query = library != nullptr ? GetProcAddress(library, MAKEINTRESOURCEA(6)) : nullptr;
    if (query == nullptr) return false;
    using CpuQuery = std::int32_t(__cdecl*)();
    *renderer = reinterpret_cast<CpuQuery>(reinterpret_cast<void*>(query))() != 0 ? Renderer::Sse : Renderer::Fpu;
    return true;
}
