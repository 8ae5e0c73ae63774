// The transition as a frei0r mixer2 module for Linux editors. It builds the
// same mask as the .zeb and blends the two RGBA frames itself, so it needs
// no host library. In the order a host calls it: plug-in and parameter
// info, construct, parameters, update, destruct.

// The header declares the API without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "feather/edge_feather.h"
#include "frei0r/screen_mask.h"
#include "frei0r/weighted_mix.h"
#include "render/mask_request.h"
#include "platform/floating_point_state.h"

#define REVEAL_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The order of f0r_get_param_info; MLT also takes the index as a name.
enum ParamIndex {
    kParamPosition,
    kParamCentreX,
    kParamCentreY,
    kParamReverse,
    kParamSoftEdge,
    kParamRenderer,
    kParamCount
};

// The renderer parameter is a double with three named values, so that no
// host can hand the module a pointer it misreads (a string parameter was
// given as the string itself by one host). Any other number goes to the
// nearest named value, NaN to automatic.
struct RendererValue {
    RendererChoice renderer;
    double value;
};
const RendererValue kRendererValues[] = {
    {RendererChoice::Automatic, 0.0}, {RendererChoice::Sse, 0.5}, {RendererChoice::Fpu, 1.0}};

RendererChoice RendererOfValue(double value) {
    if (!(value >= 0.25)) return RendererChoice::Automatic;
    return value < 0.75 ? RendererChoice::Sse : RendererChoice::Fpu;
}

double ValueOfRenderer(RendererChoice renderer) {
    for (const RendererValue& entry : kRendererValues)
        if (entry.renderer == renderer) return entry.value;
    return kRendererValues[0].value;
}

struct RevealInstance {
    std::int32_t width;
    std::int32_t height;
    double position = 0.0;
    double centreX = 0.5;
    double centreY = 0.5;
    bool reverse = false;
    double softEdge = 0.0;
    RendererChoice renderer = RendererChoice::Automatic;
    std::vector<std::uint8_t> mask;  // feathered in place for a soft edge
    std::vector<std::uint8_t> featherScratch;
    std::vector<std::uint32_t> columnSums;
    // Held for a whole frame: with its threads property set, MLT calls one
    // instance for several bands of a frame at the same time.
    std::mutex busy;
};

// The instance's value of a double parameter; null for the other indices.
double* DoubleParam(RevealInstance& instance, int index) {
    switch (index) {
    case kParamPosition:
        return &instance.position;
    case kParamCentreX:
        return &instance.centreX;
    case kParamCentreY:
        return &instance.centreY;
    case kParamSoftEdge:
        return &instance.softEdge;
    default:
        return nullptr;
    }
}

// Values outside the range are held at the nearer end, NaN at 0.
double ClampParam(int index, double value) {
    if (!(value > 0.0)) return 0.0;
    return std::min(value, index == kParamSoftEdge ? kLargestSoftEdge : 1.0);
}

// Overlapping calls on one instance come only from a host that cut the
// frame into bands; each band is then drawn as a picture of its own. Said
// once while the module is loaded: MLT keeps an instance per rendering
// thread.
std::atomic_flag bandsReported = ATOMIC_FLAG_INIT;

void ReportBands() {
    if (bandsReported.test_and_set()) return;
    std::fputs("reveal: the host renders each frame in bands at the same time (MLT's threads property), so every "
               "band shows a shape of its own; leave threads unset\n",
               stderr);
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
    // 2: progress moved from time to position, and the parameters changed.
    info->major_version = 2;
    info->minor_version = 0;
    info->num_params = kParamCount;
    info->explanation = "Opens an irregular shape around a centre through which the second clip shows";
}

REVEAL_FREI0R_EXPORT void f0r_get_param_info(f0r_param_info_t* info, int index) {
    switch (index) {
    case kParamPosition:
        info->name = "position";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation = "Progress of the transition: 0 shows the first clip, 1 the second";
        break;
    case kParamCentreX:
        info->name = "centre x";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation = "Centre of the shape across the picture: 0 is the left edge, 1 the right edge";
        break;
    case kParamCentreY:
        info->name = "centre y";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation = "Centre of the shape down the picture: 0 is the top edge, 1 the bottom edge";
        break;
    case kParamReverse:
        info->name = "reverse";
        info->type = F0R_PARAM_BOOL;
        info->explanation = "Close the shape around the first clip instead of opening it";
        break;
    case kParamSoftEdge:
        info->name = "soft edge";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation =
            "Width of the soft edge as a fraction of the picture's shorter side, 0 to 1; 0 is a hard edge";
        break;
    case kParamRenderer:
        info->name = "renderer";
        info->type = F0R_PARAM_DOUBLE;
        info->explanation = "Mask renderer: 0 automatic, 0.5 SSE, 1 FPU (x87); other values take the nearest";
        break;
    default:
        break;
    }
}

REVEAL_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    const unsigned int largest = static_cast<unsigned int>(kLargestSide);
    if (width == 0 || height == 0 || width > largest || height > largest) return nullptr;
    try {
        RevealInstance* instance = new RevealInstance;
        instance->width = static_cast<std::int32_t>(width);
        instance->height = static_cast<std::int32_t>(height);
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        instance->mask.resize(pixels);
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
    if (double* value = DoubleParam(instance, index)) {
        *value = ClampParam(index, *static_cast<const f0r_param_double*>(param));
    } else if (index == kParamReverse) {
        instance.reverse = *static_cast<const f0r_param_bool*>(param) >= 0.5;
    } else if (index == kParamRenderer) {
        instance.renderer = RendererOfValue(*static_cast<const f0r_param_double*>(param));
    }
}

REVEAL_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t handle, f0r_param_t param, int index) {
    RevealInstance& instance = *static_cast<RevealInstance*>(handle);
    if (const double* value = DoubleParam(instance, index)) {
        *static_cast<f0r_param_double*>(param) = *value;
    } else if (index == kParamReverse) {
        *static_cast<f0r_param_bool*>(param) = instance.reverse ? 1.0 : 0.0;
    } else if (index == kParamRenderer) {
        *static_cast<f0r_param_double*>(param) = ValueOfRenderer(instance.renderer);
    }
}

// position is the progress, which the host animates, as for the other
// transitions of the ecosystem. time is not used: MLT and GStreamer pass
// the seconds since the start, which know nothing of the transition's
// length. The ends are decided on the single-precision progress, as the
// .zeb decides them.
REVEAL_FREI0R_EXPORT void f0r_update2(f0r_instance_t handle, double time, const std::uint32_t* inframe1,
                                      const std::uint32_t* inframe2, const std::uint32_t* inframe3,
                                      std::uint32_t* outframe) {
    (void)time;
    (void)inframe3;
    RevealInstance& instance = *static_cast<RevealInstance*>(handle);
    std::unique_lock<std::mutex> lock(instance.busy, std::try_to_lock);
    if (!lock.owns_lock()) {
        lock.lock();
        ReportBands();
    }
    // The host's rounding or flush-to-zero would change the mask.
    [[maybe_unused]] const FloatingPointStateScope floatingPointState;
    const std::size_t frameBytes = std::size_t(instance.width) * std::size_t(instance.height) * 4u;
    const float progress = static_cast<float>(instance.position);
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
    const std::int32_t radius = FeatherRadius(instance.softEdge, instance.width, instance.height);
    if (radius > 0) {
        FeatherMask(instance.mask.data(), instance.mask.data(), instance.featherScratch.data(),
                    instance.columnSums.data(), instance.width, instance.height, radius);
    }
    MixByWeight(reinterpret_cast<const std::uint8_t*>(inframe1), reinterpret_cast<const std::uint8_t*>(inframe2),
                instance.mask.data(), reinterpret_cast<std::uint8_t*>(outframe), instance.width, instance.height);
}
