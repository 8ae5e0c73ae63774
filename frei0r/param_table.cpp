/*
 * Turns the values a host sets into the ones the module keeps, and the kept ones into a frame's
 * parameters. KeptParamValue picks its treatment by the row's rule; FrameParamsOf then reads the
 * array without checking ranges, so every entry must come from KeptParamValue or a row's initial
 * value. Both read the renderer through RendererOfValue, so a kept value gives back the same
 * choice.
 */
#include "frei0r/param_table.h"

// The header declares the API without C linkage of its own.
extern "C" {
#include <frei0r.h>
}

#include <algorithm>

#include "feather/edge_feather.h"

// Rows are matched to ParamIndex by position alone, so a new or moved row needs the same change in
// the enum.
const ParamRow kParamRows[kParamCount] = {
    {"position", F0R_PARAM_DOUBLE, "Progress of the transition: 0 shows the first clip, 1 the second", 0.0,
     ParamRule::Number, 1.0},
    {"centre x", F0R_PARAM_DOUBLE, "Centre of the shape across the picture: 0 is the left edge, 1 the right edge", 0.5,
     ParamRule::Number, 1.0},
    {"centre y", F0R_PARAM_DOUBLE, "Centre of the shape down the picture: 0 is the top edge, 1 the bottom edge", 0.5,
     ParamRule::Number, 1.0},
    {"reverse", F0R_PARAM_BOOL, "Close the shape around the first clip instead of opening it", 0.0, ParamRule::Switch,
     1.0},
    {"soft edge", F0R_PARAM_DOUBLE,
     "Width of the soft edge as a fraction of the picture's shorter side, 0 to 1; 0 is a hard edge", 0.0,
     ParamRule::Number, kLargestSoftEdge},
    {"renderer", F0R_PARAM_DOUBLE, "Mask renderer: 0 automatic, 0.5 SSE, 1 FPU (x87); other values take the nearest",
     0.0, ParamRule::RendererValue, 1.0},
};

namespace {

struct RendererValue {
    RendererChoice renderer;
    double value;
};
constexpr RendererValue kRendererValues[] = {
    {RendererChoice::Automatic, 0.0}, {RendererChoice::Sse, 0.5}, {RendererChoice::Fpu, 1.0}};

RendererChoice RendererOfValue(double value) {
    // The limits lie midway between the three values: 0.3 becomes Sse and is kept as 0.5, while
    // 0.75 already gives Fpu. The negated test also catches NaN.
    if (!(value >= 0.25)) return RendererChoice::Automatic;
    return value < 0.75 ? RendererChoice::Sse : RendererChoice::Fpu;
}

double ValueOfRenderer(RendererChoice renderer) {
    for (const RendererValue& entry : kRendererValues)
        if (entry.renderer == renderer) return entry.value;
    return kRendererValues[0].value;
}

}  // namespace

double KeptParamValue(int index, double value) {
    const ParamRow& row = kParamRows[index];
    switch (row.rule) {
    case ParamRule::Number:
        // Negated so that NaN ends here; std::min would hand it back unchanged.
        if (!(value > 0.0)) return 0.0;
        return std::min(value, row.largest);
    case ParamRule::Switch:
        return value >= 0.5 ? 1.0 : 0.0;
    case ParamRule::RendererValue:
        return ValueOfRenderer(RendererOfValue(value));
    }
    return row.initial;
}

FrameParams FrameParamsOf(const double (&values)[kParamCount]) {
    // Narrowing can reach an end: a position of 1 - 1e-9 becomes exactly 1.0f.
    return FrameParams{static_cast<float>(values[kParamPosition]),
                       static_cast<float>(values[kParamCentreX]),
                       static_cast<float>(values[kParamCentreY]),
                       values[kParamReverse] != 0.0,
                       values[kParamSoftEdge],
                       RendererOfValue(values[kParamRenderer])};
}
