// Single-precision evaluation of the radius curves on SSE, with the
// processor's reciprocal estimate in place of every division.
#pragma once

#include <cstdint>

#include "shape/curve_segment.h"
#include "shape/curve_tables.h"

// The value of EarlyCurve (curve = 3) or LateCurve (any other curve) at t;
// 0 outside [0, 1.1), not a number for a t that is not a number.
float EvalShapeCurveSse(std::int32_t count, float t, std::int32_t curve);

// The same cubic Hermite segment through the values at the segment's two
// knots, with finite-difference end slopes, all in single precision, with
// reciprocal(value, which) for the three reciprocals (which = 0, 1, 2): the
// processor's estimate in the renderer, another estimate within the
// documented error in tests.
template <typename Reciprocal>
float EvalShapeCurveByReciprocal(std::int32_t count, float t, std::int32_t curve, Reciprocal reciprocal) {
    const CurveSegmentChoice segment = ChooseCurveSegment(CurveKnots, count, t);
    if (!segment.valid) return 0.0f;
    const float* knots = CurveKnots;
    const float* values = (curve == kEarlyCurveSelector) ? EarlyCurve : LateCurve;
    const std::int32_t i = segment.index;
    const std::int32_t before = segment.beforeIndex;
    const std::int32_t afterNext = segment.afterNextIndex;

    const float r = reciprocal(knots[i + 1] - knots[i], 0);
    const float r0 = reciprocal(knots[i + 1] - knots[before], 1);
    const float r1 = reciprocal(knots[afterNext] - knots[i], 2);
    const float secant = (values[i + 1] - values[i]) * r;
    const float m0 = (values[i + 1] - values[before]) * r0;
    const float m1 = (values[afterNext] - values[i]) * r1;
    const float c2 = ((3.0f * secant - m1) - 2.0f * m0) * r;
    const float c3 = ((-2.0f * secant + (m1 + m0)) * r) * r;
    const float u = t - knots[i];
    return ((c3 * u + c2) * u + m0) * u + values[i];
}
