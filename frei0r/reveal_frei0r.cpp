// The transition as a frei0r mixer2 module for Linux editors. It builds the
// same mask as the .zeb and blends the two RGBA frames itself, so it needs
// no host library. In the order a host calls it: plug-in and parameter
// info, construct, parameters, update, destruct.

// The header declares the API without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "frei0r/edge_feather.h"
#include "frei0r/screen_mask.h"
#include "frei0r/weighted_mix.h"

#define REVEAL_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

enum ParamIndex { kParamCentre, kParamReverse, kParamSoftness, kParamRenderer, kParamCount };

struct RendererName {
    RendererChoice renderer;
    const char* name;
};
const RendererName kRendererNames[] = {
    {RendererChoice::Automatic, "auto"}, {RendererChoice::Sse, "sse"}, {RendererChoice::Fpu, "fpu"}};

const char* NameOfRenderer(RendererChoice renderer) {
    for (const RendererName& entry : kRendererNames)
        if (entry.renderer == renderer) return entry.name;
    return kRendererNames[0].name;
}

struct RevealInstance {
    std::int32_t width;
    std::int32_t height;
    double centreX = 0.5;
    double centreY = 0.5;
    bool reverse = false;
    double softness = 0.0;
    RendererChoice renderer = RendererChoice::Automatic;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> featheredMask;
    std::vector<std::uint8_t> featherScratch;
    std::vector<std::uint32_t> columnSums;
};

// Keeps every pixel count and byte offset well inside 32 and 64 bits.
constexpr unsigned int kLargestSide = 32768;

double ClampUnit(double value) {
    if (!(value > 0.0)) return 0.0;  // NaN too
    return std::min(value, 1.0);
}

}  // namespace

REVEAL_FREI0R_EXPORT int f0r_init() { return 1; }

REVEAL_FREI0R_EXPORT void f0r_deinit() {}

REVEAL_FREI0R_EXPORT void f0r_get_plugin_info(f0r_plugin_info_t* info) {
    info->name = "reveal";
    info->author = "reveal developers";
    info->plugin_type = F0R_PLUGIN_TYPE_MIXER2;
    info->color_model = F0R_COLOR_MODEL_RGBA8888;
    info->frei0r_version = FREI0R_MAJOR_VERSION;
    info->major_version = 1;
    info->minor_version = 0;
    info->num_params = kParamCount;
    info->explanation = "Opens an irregular shape around a centre through which the second clip shows";
}

REVEAL_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
    switch (index) {
    case kParamCentre:
        info->name = "centre";
        info->type = F0R_PARAM_POSITION;
        info->explanation = "Centre of the shape, from the top left corner";
        break;
    case kParamReverse:
        info->name = "reverse";
        info->type = F0R_PARAM_BOOL;
        info->explanation = "Close the shape around the first clip instead of opening it";
        break;
    case kParamSoftness:
        info->name = "softness";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation = "Width of the soft edge; 0 is a hard edge";
        break;
    case kParamRenderer:
        info->name = "renderer";
        info->type = F0R_PARAM_STRING;
        info->explanation = "Mask renderer: auto, sse or fpu";
        break;
    default:
        break;
    }
}

REVEAL_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return nullptr;
    try {
        RevealInstance* instance = new RevealInstance;
        instance->width = static_cast<std::int32_t>(width);
        instance->height = static_cast<std::int32_t>(height);
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        instance->mask.resize(pixels);
        instance->featheredMask.resize(pixels);
        instance->featherScratch.resize(pixels);
        instance->columnSums.resize(width);
        return instance;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

REVEAL_FREI0R_EXPORT void f0r_destruct(f0r_instance_t instance) { delete static_cast<RevealInstance*>(instance); }

REVEAL_FREI0R_EXPORT void f0r_set_param_value(f0r_instance_t handle, f0r_param_t param, int index) {
    RevealInstance& instance = *static_cast<RevealInstance*>(handle);
    switch (index) {
    case kParamCentre: {
        const f0r_param_position_t& position = *static_cast<const f0r_param_position_t*>(param);
        instance.centreX = ClampUnit(position.x);
        instance.centreY = ClampUnit(position.y);
        break;
    }
    case kParamReverse:
        instance.reverse = *static_cast<const f0r_param_bool*>(param) >= 0.5;
        break;
    case kParamSoftness:
        instance.softness = ClampUnit(*static_cast<const f0r_param_double*>(param));
        break;
    case kParamRenderer: {
        // An unknown name keeps the choice made before.
        const char* name = *static_cast<const f0r_param_string*>(param);
        for (const RendererName& entry : kRendererNames)
            if (name && std::strcmp(name, entry.name) == 0) instance.renderer = entry.renderer;
        break;
    }
    default:
        break;
    }
}

REVEAL_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t handle, f0r_param_t param, int index) {
    const RevealInstance& instance = *static_cast<const RevealInstance*>(handle);
    switch (index) {
    case kParamCentre: {
        f0r_param_position_t& position = *static_cast<f0r_param_position_t*>(param);
        position.x = instance.centreX;
        position.y = instance.centreY;
        break;
    }
    case kParamReverse:
        *static_cast<f0r_param_bool*>(param) = instance.reverse ? 1.0 : 0.0;
        break;
    case kParamSoftness:
        *static_cast<f0r_param_double*>(param) = instance.softness;
        break;
    case kParamRenderer:
        *static_cast<const char**>(param) = NameOfRenderer(instance.renderer);
        break;
    default:
        break;
    }
}

// time is the progress: MLT passes the seconds since the transition's first
// frame, so the shape opens over one second and the incoming clip stays
// after it. Values outside 0 to 1 are held at the nearer end; the ends are
// decided on the single-precision progress, as the .zeb decides them.
REVEAL_FREI0R_EXPORT void f0r_update2(f0r_instance_t handle, double time, const std::uint32_t* inframe1,
                                      const std::uint32_t* inframe2, const std::uint32_t* inframe3,
                                      std::uint32_t* outframe) {
    (void)inframe3;
    RevealInstance& instance = *static_cast<RevealInstance*>(handle);
    const std::size_t frameBytes = std::size_t(instance.width) * std::size_t(instance.height) * 4u;
    const float progress = static_cast<float>(ClampUnit(time));
    if (progress == 0.0f) {
        std::memmove(outframe, inframe1, frameBytes);
        return;
    }
    if (progress == 1.0f) {
        std::memmove(outframe, inframe2, frameBytes);
        return;
    }
    const ScreenMaskRequest request{instance.width,
                                    instance.height,
                                    progress,
                                    static_cast<float>(instance.centreX),
                                    static_cast<float>(instance.centreY),
                                    instance.reverse,
                                    instance.renderer};
    BuildScreenMask(request, instance.mask.data());
    const std::uint8_t* weights = instance.mask.data();
    const std::int32_t radius = FeatherRadius(instance.softness, instance.width, instance.height);
    if (radius > 0) {
        FeatherMask(instance.mask.data(), instance.featheredMask.data(), instance.featherScratch.data(),
                    instance.columnSums.data(), instance.width, instance.height, radius);
        weights = instance.featheredMask.data();
    }
    MixByWeight(reinterpret_cast<const std::uint8_t*>(inframe1), reinterpret_cast<const std::uint8_t*>(inframe2),
                weights, reinterpret_cast<std::uint8_t*>(outframe), instance.width, instance.height);
}
