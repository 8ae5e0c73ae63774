/*
 * Loads the built module once with dlopen and renders frames through its exported functions, and
 * renders the same kind of record through zbDLLApplyEffect, so that tests can hold one against the
 * other. RunTransition is the path of a module frame: construct, set the parameters, update once,
 * destruct. ModuleWeights reads the blend weights off such a frame. Failures are recorded without
 * stopping the test, so helpers still return a value after one.
 */
#include "frei0r_module.h"

#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include "hostlibs/native/native_host.h"
#include "platform/native_win32.h"
#include "host/eff_frame_params.h"
#include "plugin/exports.h"
#include "tests/support/host_frames.h"

namespace {

// A missing symbol leaves the target null and records a failure, and the caller goes on, so one
// run names every entry point that is absent.
template <typename Function>
void Bind(void* handle, const char* name, Function& target) {
    target = reinterpret_cast<Function>(dlsym(handle, name));
    EXPECT_NE(target, nullptr) << name << " is not exported";
}

Frei0rModule OpenModule() {
    Frei0rModule module;
    // RTLD_NOW resolves the module's undefined functions here, so an unresolved one fails the load
    // and not a later call. RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded
    // afterwards.
    module.handle = dlopen(REVEAL_FREI0R_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module.handle) {
        ADD_FAILURE() << "dlopen " << REVEAL_FREI0R_MODULE << ": " << dlerror();
        return module;
    }
    Bind(module.handle, "f0r_init", module.init);
    Bind(module.handle, "f0r_deinit", module.deinit);
    Bind(module.handle, "f0r_get_plugin_info", module.getPluginInfo);
    Bind(module.handle, "f0r_get_param_info", module.getParamInfo);
    Bind(module.handle, "f0r_construct", module.construct);
    Bind(module.handle, "f0r_destruct", module.destruct);
    Bind(module.handle, "f0r_set_param_value", module.setParamValue);
    Bind(module.handle, "f0r_get_param_value", module.getParamValue);
    Bind(module.handle, "f0r_update2", module.update2);
    // A frei0r host initialises the module once before it constructs an instance. The check avoids
    // a call through null after a failed Bind.
    if (module.init) {
        EXPECT_EQ(module.init(), 1);
    }
    return module;
}

}  // namespace

const Frei0rModule& LoadedModule() {
    // The static is initialised on the first call only, even with several threads calling, and the
    // module stays loaded until the program ends.
    static const Frei0rModule module = OpenModule();
    if (!module.update2) ADD_FAILURE() << "the module is not usable";
    return module;
}

std::vector<std::uint32_t> RunTransition(const TransitionFrame& frame, const std::vector<std::uint32_t>& first,
                                         const std::vector<std::uint32_t>& second) {
    const Frei0rModule& module = LoadedModule();
    // The fill makes pixels that the update leaves unwritten stand out in a comparison. The early
    // returns hand back this filled frame at its full size.
    std::vector<std::uint32_t> output(std::size_t(frame.width) * frame.height, 0xA5A5A5A5u);
    if (!module.update2) return output;
    f0r_instance_t instance = module.construct(frame.width, frame.height);
    if (!instance) {
        ADD_FAILURE() << "f0r_construct " << frame.width << "x" << frame.height;
        return output;
    }
    // The frei0r interface takes parameters by address and represents a bool as a double, hence
    // the local variables and the 1.0 or 0.0 for reverse.
    f0r_param_double position = frame.position, centreX = frame.centreX, centreY = frame.centreY;
    f0r_param_bool reverse = frame.reverse ? 1.0 : 0.0;
    f0r_param_double softEdge = frame.softEdge;
    f0r_param_double renderer = RendererParamValue(frame.renderer);
    module.setParamValue(instance, &position, kPosition);
    module.setParamValue(instance, &centreX, kCentreX);
    module.setParamValue(instance, &centreY, kCentreY);
    module.setParamValue(instance, &reverse, kReverse);
    module.setParamValue(instance, &softEdge, kSoftEdge);
    module.setParamValue(instance, &renderer, kRenderer);
    module.update2(instance, frame.time, first.data(), second.data(), nullptr, output.data());
    module.destruct(instance);
    return output;
}

std::vector<std::uint8_t> ModuleWeights(const TransitionFrame& frame) {
    const std::size_t pixels = std::size_t(frame.width) * frame.height;
    const std::vector<std::uint32_t> white(pixels, 0xFFFFFFFFu);
    // Alpha is 0 here and not 0xFF, so the output's alpha byte carries the weight too and all four
    // bytes can be compared: a weight of 0x80 comes out as 0x80808080.
    const std::vector<std::uint32_t> black(pixels, 0x00000000u);
    const std::vector<std::uint32_t> output = RunTransition(frame, white, black);
    std::vector<std::uint8_t> weights(pixels);
    for (std::size_t k = 0; k < pixels; ++k) {
        std::uint8_t channels[4];
        std::memcpy(channels, &output[k], 4);
        weights[k] = channels[0];
        for (std::uint8_t channel : channels) EXPECT_EQ(channel, channels[0]) << "pixel " << k;
    }
    return weights;
}

std::vector<std::uint8_t> ZebMask(bool sse, std::int32_t width, std::int32_t height, float progress, float centreX,
                                  float centreY, bool reverse) {
    HostFrames frames = MakeHostFrames(width, height);
    EffFrameParams& params = frames.params;
    params.options = reverse ? kOptionReverse : 0u;
    params.centerX = centreX;
    params.centerY = centreY;
    params.progress = progress;
    // The reset comes first so that the log covers this render alone; the check for exactly one
    // blend below depends on that.
    NativeHostReset();
    NativeHostSetCpuAnswer(sse ? 1 : 0);
    EXPECT_EQ(zbDLLApplyEffect(1, &params, 0), 1);
    const NativeHostLog log = NativeHostCalls();
    NativeHostReset();
    if (log.blendCalls.size() != 1) {
        ADD_FAILURE() << "expected one blend, got " << log.blendCalls.size();
        return {};
    }
    return log.blendCalls[0].weightBytes;
}

// The mask must hold width x height bytes, as rows are copied by index. With a height of 120, row
// 0 takes row 119; flipping twice restores the mask.
std::vector<std::uint8_t> FlipRows(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height) {
    std::vector<std::uint8_t> flipped(mask.size());
    for (std::int32_t row = 0; row < height; ++row)
        std::memcpy(&flipped[std::size_t(row) * width], &mask[std::size_t(height - 1 - row) * width],
                    std::size_t(width));
    return flipped;
}

std::vector<std::uint32_t> PatternFrame(int seed, unsigned int width, unsigned int height, bool varyAlpha) {
    std::vector<std::uint32_t> frame(std::size_t(width) * height);
    for (unsigned int row = 0; row < height; ++row) {
        for (unsigned int column = 0; column < width; ++column) {
            std::uint8_t bytes[4];
            // The sum wraps modulo 256: seed 1 at row 0, column 0 gives 102, 161, 220 and 23, the
            // last from 279. The next seed shifts each byte by 101.
            for (unsigned int channel = 0; channel < 4; ++channel)
                bytes[channel] = static_cast<std::uint8_t>(seed * 101 + row * 37 + column * 11 + channel * 59 + 1);
            if (!varyAlpha) bytes[3] = 0xFF;
            std::memcpy(&frame[std::size_t(row) * width + column], bytes, 4);
        }
    }
    return frame;
}
