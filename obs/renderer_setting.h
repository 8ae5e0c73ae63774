// The renderer property: the one place the plug-in meets the shared names
// and parsing of a renderer choice (render/renderer_choice.h).
#pragma once

#include <obs-module.h>

#include "render/mask_kernel.h"

const char* DefaultRendererSetting();
// The list's entries: automatic and each renderer, by the names every host
// takes.
void AddRendererSettings(obs_property_t* list);
// The renderer a saved setting names; null, empty or unknown is automatic,
// which is SSE where the processor has it.
Renderer RendererOfSetting(const char* name);
