// The transition as a frei0r mixer2 module for Linux editors. It builds the
// same mask as the .zeb and blends the two RGBA frames itself, so it needs
// no host library. In the order a host calls it: plug-in and parameter
// info, construct, parameters, update, destruct.

// The header declares the API without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "feather/edge_feather.h"
#include "frei0r/param_table.h"
#include "frei0r/screen_mask.h"
#include "frei0r/weighted_mix.h"
#include "platform/floating_point_state.h"
#include "render/mask_request.h"

#define REVEAL_FREI0R_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct RevealInstance {
    std::int32_t width;
    std::int32_t height;
    double params[kParamCount];      // as KeptParamValue keeps them
    std::vector<std::uint8_t> mask;  // feathered in place for a soft edge
    std::vector<std::uint8_t> featherScratch;
    std::vector<std::uint32_t> columnSums;
    // Held for a whole frame: with its threads property set, MLT calls one
    // instance for several bands of a frame at the same time.
    std::mutex busy;
};

// Overlapping calls on one instance come only from a host that cut the
// frame into bands; each band is then drawn as a picture of its own. Said
// once while the module is loaded: MLT keeps an instance per rendering
// thread.
std::atomic_flag bandsReported = ATOMIC_FLAG_INIT;

void ReportBands() {
    if (bandsReported.test_and_set()) return;
    std::fputs(
        "reveal: the host renders each frame in bands at the same time (MLT's threads property), so every "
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
    if (index < 0 || index >= kParamCount) return;
    info->name = kParamRows[index].name;
    info->type = kParamRows[index].type;
    info->explanation = kParamRows[index].explanation;
}

REVEAL_FREI0R_EXPORT f0r_instance_t f0r_construct(unsigned int width, unsigned int height) {
    const unsigned int largest = static_cast<unsigned int>(kLargestSide);
    if (width == 0 || height == 0 || width > largest || height > largest) return nullptr;
    try {
        RevealInstance* instance = new RevealInstance;
        instance->width = static_cast<std::int32_t>(width);
        instance->height = static_cast<std::int32_t>(height);
        for (int index = 0; index < kParamCount; ++index) instance->params[index] = kParamRows[index].initial;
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
    if (index < 0 || index >= kParamCount) return;
    RevealInstance& instance = *static_cast<RevealInstance*>(handle);
    instance.params[index] = KeptParamValue(index, *static_cast<const f0r_param_double*>(param));
}

REVEAL_FREI0R_EXPORT void f0r_get_param_value(f0r_instance_t handle, f0r_param_t param, int index) {
    if (index < 0 || index >= kParamCount) return;
    const RevealInstance& instance = *static_cast<const RevealInstance*>(handle);
    *static_cast<f0r_param_double*>(param) = instance.params[index];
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
    const FrameParams params = FrameParamsOf(instance.params);
    const std::size_t frameBytes = std::size_t(instance.width) * std::size_t(instance.height) * 4u;
    if (params.progress == 0.0f) {
        std::memmove(outframe, inframe1, frameBytes);
        return;
    }
    if (params.progress == 1.0f) {
        std::memmove(outframe, inframe2, frameBytes);
        return;
    }
    const ScreenMaskRequest request{instance.width, instance.height, params.progress, params.centreX,
                                    params.centreY, params.reverse,  params.renderer};
    BuildScreenMask(request, instance.mask.data());
    const std::int32_t radius = FeatherRadius(params.softEdge, instance.width, instance.height);
    if (radius > 0) {
        FeatherMask(instance.mask.data(), instance.mask.data(), instance.featherScratch.data(),
                    instance.columnSums.data(), instance.width, instance.height, radius);
    }
    MixByWeight(reinterpret_cast<const std::uint8_t*>(inframe1), reinterpret_cast<const std::uint8_t*>(inframe2),
                instance.mask.data(), reinterpret_cast<std::uint8_t*>(outframe), instance.width, instance.height);
}
