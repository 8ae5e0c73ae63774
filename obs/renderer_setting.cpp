/*
 * Translates between the names stored in the settings and Renderer values; the names come from
 * renderer_choice.h, and only the labels are written here.
 */
#include "obs/renderer_setting.h"

#include "render/renderer_choice.h"

namespace {

const char* LabelOf(RendererChoice choice) {
    switch (choice) {
    case RendererChoice::Sse:
        return "SSE (single precision)";
    case RendererChoice::Fpu:
        return "FPU (x87, double precision)";
    case RendererChoice::Automatic:
        break;
    }
    return "Automatic";
}

}  // namespace

const char* DefaultRendererSetting() { return NameOfRendererChoice(RendererChoice::Automatic); }

void AddRendererSettings(obs_property_t* list) {
    for (RendererChoice choice : kRendererChoices)
        obs_property_list_add_string(list, LabelOf(choice), NameOfRendererChoice(choice));
}

Renderer RendererOfSetting(const char* name) {
    // Set beforehand, so that a name the lookup leaves unmatched can stay automatic.
    RendererChoice choice = RendererChoice::Automatic;
    RendererChoiceNamed(name, &choice);
    return RendererOfChoice(choice);
}
