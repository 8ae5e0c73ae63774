// The built reveal.so, loaded with dlopen as a frei0r host loads it, and the
// .zeb's own mask for the same record, for comparison.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>
}

struct Frei0rModule {
    void* handle = nullptr;
    int (*init)() = nullptr;
    void (*deinit)() = nullptr;
    void (*getPluginInfo)(f0r_plugin_info_t*) = nullptr;
    void (*getParamInfo)(f0r_param_info_t*, int) = nullptr;
    f0r_instance_t (*construct)(unsigned int, unsigned int) = nullptr;
    void (*destruct)(f0r_instance_t) = nullptr;
    void (*setParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*getParamValue)(f0r_instance_t, f0r_param_t, int) = nullptr;
    void (*update2)(f0r_instance_t, double, const std::uint32_t*, const std::uint32_t*, const std::uint32_t*,
                    std::uint32_t*) = nullptr;
};

// The module of this build, loaded once for the whole test program; fails
// the calling test when it cannot be loaded or lacks an entry point.
const Frei0rModule& LoadedModule();

// The indices of the module's parameters.
enum ModuleParam { kPosition = 0, kCentreX = 1, kCentreY = 2, kReverse = 3, kSoftEdge = 4, kRenderer = 5 };
constexpr int kParamCount = 6;

// Parameters of one transition frame as a frei0r host sets them.
struct TransitionFrame {
    unsigned int width;
    unsigned int height;
    double position;
    double centreX;
    double centreY;
    bool reverse;
    const char* renderer;  // "auto", "sse" or "fpu"
    double softEdge;
    double time = 0.0;  // the host's seconds, which the module ignores
};

// The renderer parameter's named values: "auto" 0, "sse" 0.5, "fpu" 1.
inline double RendererParamValue(const char* name) {
    const std::string text = name;
    return text == "sse" ? 0.5 : text == "fpu" ? 1.0 : 0.0;
}

// Runs f0r_update2 once on the given RGBA frames (width x height pixels).
std::vector<std::uint32_t> RunTransition(const TransitionFrame& frame, const std::vector<std::uint32_t>& first,
                                         const std::vector<std::uint32_t>& second);

// The weights the module blends with, top-down: a white first clip over a
// black second one gives each weight as the output's bytes.
std::vector<std::uint8_t> ModuleWeights(const TransitionFrame& frame);

// The .zeb's mask for the same region, progress, centre and direction,
// rendered through zbDLLApplyEffect on the native stand-in host (SSE or FPU
// renderer), in the host's bottom-up row order.
std::vector<std::uint8_t> ZebMask(bool sse, std::int32_t width, std::int32_t height, float progress, float centreX,
                                  float centreY, bool reverse);

// Reverses the row order of a width x height mask.
std::vector<std::uint8_t> FlipRows(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height);

// An RGBA frame whose bytes differ by clip, row, column and channel; alpha
// is 0xFF unless varyAlpha.
std::vector<std::uint32_t> PatternFrame(int seed, unsigned int width, unsigned int height, bool varyAlpha);
