// Single-precision evaluation of the radius curves on SSE, with the
// processor's reciprocal estimate in place of every division.
#pragma once

#include <cstdint>

// The value of EarlyCurve (curve = 3) or LateCurve (any other curve) at t;
// 0 outside [0, 1.1), not a number for a t that is not a number.
float EvalShapeCurveSse(std::int32_t count, float t, std::int32_t curve);
