/*
 * Binds the shared curve template to the raw rcpss estimate, whose low bits can differ between
 * processor models.
 */
#include "shape/curve_sse.h"

#include <xmmintrin.h>

namespace {

// rcpss, unrefined: about 12 bits.
inline float ReciprocalEstimate(float value, int) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(value))); }

}  // namespace

float EvalShapeCurveSse(std::int32_t count, float t, std::int32_t curve) {
    return EvalShapeCurveByReciprocal(count, t, curve, ReciprocalEstimate);
}
