#include "shape/curve_sse.h"

#include <xmmintrin.h>

#include "shape/curve_segment.h"
#include "shape/curve_tables.h"

namespace {

// rcpss, unrefined: about 12 bits.
inline float ReciprocalEstimate(float value) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(value)));
}

}  // namespace

// Cubic Hermite segment through V[i], V[i+1] with finite-difference end
// slopes, all in single precision.
float EvalShapeCurveSse(std::int32_t count, float t, std::int32_t curve) {
    const CurveSegmentChoice segment = ChooseCurveSegment(CurveKnots, count, t);
    if (!segment.valid) return 0.0f;
    const float* knots = CurveKnots;
    const float* values = (curve == kEarlyCurveSelector) ? EarlyCurve : LateCurve;
    const std::int32_t i = segment.index;
    const std::int32_t before = segment.beforeIndex;
    const std::int32_t afterNext = segment.afterNextIndex;

    const float r = ReciprocalEstimate(knots[i + 1] - knots[i]);
    const float r0 = ReciprocalEstimate(knots[i + 1] - knots[before]);
    const float r1 = ReciprocalEstimate(knots[afterNext] - knots[i]);
    const float secant = (values[i + 1] - values[i]) * r;
    const float m0 = (values[i + 1] - values[before]) * r0;
    const float m1 = (values[afterNext] - values[i]) * r1;
    const float c2 = ((3.0f * secant - m1) - 2.0f * m0) * r;
    const float c3 = ((-2.0f * secant + (m1 + m0)) * r) * r;
    const float u = t - knots[i];
    return ((c3 * u + c2) * u + m0) * u + values[i];
}
