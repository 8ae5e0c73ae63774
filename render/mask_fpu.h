// The reveal mask on the x87 path: every value in double precision, x
// computed afresh from the column. Per-pixel evaluation, the definition.
#pragma once

#include <cstdint>

#include "render/reveal_frame.h"
#include "shape/curve_double.h"

// Late minimum m: the smallest of W samples of LateCurve at j / (W - 1).
double LateMinimumFpu(CurveWorkState& state, std::int32_t width);
// trunc(cx x (W - 1)) and trunc((1 - cy) x (H - 1)) in double.
std::int32_t CentreColumnFpu(float centerX, std::int32_t width);
std::int32_t CentreRowFpu(float centerY, std::int32_t height);

// Writes W x H bytes; LoadCurveWorkKnots must have run on state.
void BuildRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask);
