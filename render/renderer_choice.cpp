/*
 * Turns a renderer choice into a concrete renderer: a forced choice passes through untested, while
 * automatic asks the processor and falls back to Fpu.
 */
#include "render/renderer_choice.h"

namespace {

bool ProcessorHasSse() {
#if defined(__i386__) || defined(__x86_64__)
    return __builtin_cpu_supports("sse");
#else
    return false;
#endif
}

}  // namespace

Renderer RendererOfChoice(RendererChoice choice) {
    if (choice == RendererChoice::Automatic) return ProcessorHasSse() ? Renderer::Sse : Renderer::Fpu;
    return choice == RendererChoice::Sse ? Renderer::Sse : Renderer::Fpu;
}
