// The reveal mask on the SSE path: single-precision curves, a running
// single-precision x. Per-pixel evaluation, the definition of the mask.
#pragma once

#include <cstdint>

#include "render/reveal_frame.h"

// Late minimum m: the smallest of W samples of LateCurve at single(j / (W - 1)).
float LateMinimumSse(std::int32_t width);
// trunc(single(cx x single(W - 1))) and trunc(single(single(1 - cy) x single(H - 1))).
std::int32_t CentreColumnSse(float centerX, std::int32_t width);
std::int32_t CentreRowSse(float centerY, std::int32_t height);

// Writes W x H bytes of inside or outside values; CurveKnotCount must be set.
void BuildRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask);
