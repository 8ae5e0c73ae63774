// The module's parameters, one row each in the order of f0r_get_param_info
// (MLT also takes the index as a name): what the module tells a host of
// each, the value it starts with, and what becomes of a value the host
// sets. The module keeps the values as this table holds them and reads
// them for a frame in one place, FrameParamsOf.
#pragma once

#include "render/renderer_choice.h"

enum ParamIndex {
    kParamPosition,
    kParamCentreX,
    kParamCentreY,
    kParamReverse,
    kParamSoftEdge,
    kParamRenderer,
    kParamCount
};

// What a set value becomes; every parameter travels as a double.
enum class ParamRule {
    // Held to [0, largest]; NaN takes 0.
    Number,
    // 1 from 0.5 on, else 0 (NaN too).
    Switch,
    // The nearest of the renderer values 0 (automatic), 0.5 (SSE) and 1
    // (FPU); NaN takes automatic. A double, so that no host can hand the
    // module a pointer it misreads (a string parameter was given as the
    // string itself by one host).
    RendererValue,
};

struct ParamRow {
    const char* name;
    int type;  // F0R_PARAM_DOUBLE or F0R_PARAM_BOOL
    const char* explanation;
    double initial;  // before the host sets a value
    ParamRule rule;
    double largest;  // for a Number
};

extern const ParamRow kParamRows[kParamCount];

// The value kept when the host sets value on parameter index, as the
// module also gives it back.
double KeptParamValue(int index, double value);

// One frame's reading of the kept values.
struct FrameParams {
    float progress;  // single precision, as the .zeb decides its ends
    float centreX;
    float centreY;
    bool reverse;
    double softEdge;
    RendererChoice renderer;
};

FrameParams FrameParamsOf(const double (&values)[kParamCount]);
