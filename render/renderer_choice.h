// A user's choice of renderer, as the host program's --renderer, the frei0r
// module's "renderer" parameter and the MLT service's "renderer" property
// take it: the names, their parsing, and what automatic stands for.
#pragma once

#include <cstring>

#include "render/mask_kernel.h"

// Automatic: SSE when the processor executes it, else the FPU renderer.
enum class RendererChoice { Automatic, Sse, Fpu };

inline constexpr RendererChoice kRendererChoices[] = {RendererChoice::Automatic, RendererChoice::Sse,
                                                      RendererChoice::Fpu};

// "auto", or the forced renderer's own name: "sse", "fpu".
inline const char* NameOfRendererChoice(RendererChoice choice) {
    if (choice == RendererChoice::Automatic) return "auto";
    return RendererName(choice == RendererChoice::Sse ? Renderer::Sse : Renderer::Fpu);
}

// False for a null or unknown name, leaving choice as it was.
inline bool RendererChoiceNamed(const char* name, RendererChoice* choice) {
    for (RendererChoice candidate : kRendererChoices) {
        if (name != nullptr && std::strcmp(name, NameOfRendererChoice(candidate)) == 0) {
            *choice = candidate;
            return true;
        }
    }
    return false;
}

// The renderer a choice stands for: automatic asks this processor whether
// it executes SSE. For the hosts that draw masks themselves; the .zeb asks
// its host instead.
Renderer RendererOfChoice(RendererChoice choice);
