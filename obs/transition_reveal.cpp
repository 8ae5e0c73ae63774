// The scene transition "Reveal": the outgoing scene opens in the library's
// shape around a centre, and the incoming one shows through. Each frame
// the processor builds the mask at the frame's size (obs/frame_mask.h), it
// goes up as a one-channel texture, and an effect mixes the two scenes
// under it. In the order OBS calls it; the source table is at the bottom.
#include <obs-module.h>

#include <cstdint>
#include <mutex>
#include <new>

#include "obs/frame_mask.h"
#include "obs/reveal_properties.h"

namespace {

struct RevealTransition {
    obs_source_t* source;
    gs_effect_t* effect;
    gs_eparam_t* outgoingParam;
    gs_eparam_t* incomingParam;
    gs_eparam_t* maskParam;
    gs_texture_t* maskTexture;  // the frame's size, rebuilt when it changes
    // Written by update on the interface's thread, read by the render
    // callback on the graphics thread.
    std::mutex settingsLock;
    RevealObsSettings settings;
    FrameMask frame;  // the graphics thread's alone
    bool memoryReported;
};

const char* RevealGetName(void* typeData) {
    (void)typeData;
    return "Reveal";
}

void RevealUpdate(void* data, obs_data_t* settings) {
    RevealTransition& reveal = *static_cast<RevealTransition*>(data);
    const RevealObsSettings read = ReadRevealSettings(settings);
    std::lock_guard<std::mutex> hold(reveal.settingsLock);
    reveal.settings = read;
}

void* RevealCreate(obs_data_t* settings, obs_source_t* source) {
    char* file = obs_module_file("reveal_transition.effect");
    obs_enter_graphics();
    gs_effect_t* effect = gs_effect_create_from_file(file, nullptr);
    obs_leave_graphics();
    bfree(file);
    if (effect == nullptr) {
        blog(LOG_ERROR, "[reveal] could not load reveal_transition.effect");
        return nullptr;
    }
    RevealTransition* reveal = new (std::nothrow) RevealTransition{};
    if (reveal == nullptr) {
        obs_enter_graphics();
        gs_effect_destroy(effect);
        obs_leave_graphics();
        return nullptr;
    }
    reveal->source = source;
    reveal->effect = effect;
    reveal->outgoingParam = gs_effect_get_param_by_name(effect, "a_tex");
    reveal->incomingParam = gs_effect_get_param_by_name(effect, "b_tex");
    reveal->maskParam = gs_effect_get_param_by_name(effect, "mask_tex");
    RevealUpdate(reveal, settings);
    return reveal;
}

void RevealDestroy(void* data) {
    RevealTransition* reveal = static_cast<RevealTransition*>(data);
    obs_enter_graphics();
    gs_texture_destroy(reveal->maskTexture);
    gs_effect_destroy(reveal->effect);
    obs_leave_graphics();
    delete reveal;
}

void RevealGetDefaults(obs_data_t* settings) { SetRevealDefaults(settings); }

obs_properties_t* RevealGetProperties(void* data) {
    (void)data;
    return RevealProperties();
}

// The frame's mask in the texture; false when there was no memory for it.
// The library's rows run from the picture's bottom up, so they are turned
// over on the way up.
bool UploadFrameMask(RevealTransition& reveal, const RevealObsSettings& settings, float t, std::uint32_t cx,
                     std::uint32_t cy) {
    try {
        DrawFrameMask(reveal.frame, settings, std::int32_t(cx), std::int32_t(cy), t);
    } catch (const std::bad_alloc&) {
        if (!reveal.memoryReported) blog(LOG_ERROR, "[reveal] no memory for the mask of %ux%u", cx, cy);
        reveal.memoryReported = true;
        return false;
    }
    if (reveal.maskTexture == nullptr || gs_texture_get_width(reveal.maskTexture) != cx ||
        gs_texture_get_height(reveal.maskTexture) != cy) {
        gs_texture_destroy(reveal.maskTexture);
        reveal.maskTexture = gs_texture_create(cx, cy, GS_R8, 1, nullptr, GS_DYNAMIC);
        if (reveal.maskTexture == nullptr) return false;
    }
    gs_texture_set_image(reveal.maskTexture, reveal.frame.mask.data(), cx, true);
    return true;
}

// One scene whole, through the same effect and sampler as the mix.
void DrawSingle(RevealTransition& reveal, gs_texture_t* scene, std::uint32_t cx, std::uint32_t cy) {
    gs_effect_set_texture(reveal.outgoingParam, scene);
    while (gs_effect_loop(reveal.effect, "Single")) gs_draw_sprite(nullptr, 0, cx, cy);
}

// The scenes' bytes are mixed as they are, as the other hosts mix them:
// neither read nor written through sRGB.
void RevealDraw(void* data, gs_texture_t* outgoing, gs_texture_t* incoming, float t, std::uint32_t cx,
                std::uint32_t cy) {
    RevealTransition& reveal = *static_cast<RevealTransition*>(data);
    RevealObsSettings settings;
    {
        std::lock_guard<std::mutex> hold(reveal.settingsLock);
        settings = reveal.settings;
    }
    const bool previousSrgb = gs_framebuffer_srgb_enabled();
    gs_enable_framebuffer_srgb(false);
    if (cx == 0 || cy == 0) {
        // Nothing to draw.
    } else if (t <= 0.0f) {
        DrawSingle(reveal, outgoing, cx, cy);
    } else if (t >= 1.0f) {
        DrawSingle(reveal, incoming, cx, cy);
    } else if (!UploadFrameMask(reveal, settings, t, cx, cy)) {
        DrawSingle(reveal, t < 0.5f ? outgoing : incoming, cx, cy);
    } else {
        gs_effect_set_texture(reveal.outgoingParam, outgoing);
        gs_effect_set_texture(reveal.incomingParam, incoming);
        gs_effect_set_texture(reveal.maskParam, reveal.maskTexture);
        while (gs_effect_loop(reveal.effect, "Reveal")) gs_draw_sprite(nullptr, 0, cx, cy);
    }
    gs_enable_framebuffer_srgb(previousSrgb);
}

void RevealVideoRender(void* data, gs_effect_t* effect) {
    (void)effect;
    RevealTransition& reveal = *static_cast<RevealTransition*>(data);
    obs_transition_video_render(reveal.source, RevealDraw);
}

// The sound crosses over linearly, as OBS's own fade does.
float OutgoingVolume(void* data, float t) {
    (void)data;
    return 1.0f - t;
}

float IncomingVolume(void* data, float t) {
    (void)data;
    return t;
}

bool RevealAudioRender(void* data, std::uint64_t* timestamp, obs_source_audio_mix* audio, std::uint32_t mixers,
                       std::size_t channels, std::size_t sampleRate) {
    RevealTransition& reveal = *static_cast<RevealTransition*>(data);
    return obs_transition_audio_render(reveal.source, timestamp, audio, mixers, channels, sampleRate, OutgoingVolume,
                                       IncomingVolume);
}

gs_color_space RevealVideoGetColorSpace(void* data, std::size_t count, const gs_color_space* preferred) {
    (void)count;
    (void)preferred;
    RevealTransition& reveal = *static_cast<RevealTransition*>(data);
    return obs_transition_video_get_color_space(reveal.source);
}

}  // namespace

extern const obs_source_info kRevealTransition = {
    .id = "reveal_transition",
    .type = OBS_SOURCE_TYPE_TRANSITION,
    .get_name = RevealGetName,
    .create = RevealCreate,
    .destroy = RevealDestroy,
    .get_defaults = RevealGetDefaults,
    .get_properties = RevealGetProperties,
    .update = RevealUpdate,
    .video_render = RevealVideoRender,
    .audio_render = RevealAudioRender,
    .video_get_color_space = RevealVideoGetColorSpace,
};
