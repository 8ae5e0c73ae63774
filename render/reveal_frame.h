// Quantities of a reveal mask that both renderers form the same way, once
// per frame: the reveal percent with the direction, and the radius scale.
#pragma once

#include <cstdint>

#include "render/mask_request.h"

struct RevealFrame {
    std::int32_t width;   // W, at least 1
    std::int32_t height;  // H, at least 1
    float centreX;        // cx
    float centreY;        // cy
    // K: 100 x progress truncated, run backwards in the reverse direction,
    // a 32-bit value. Kept wide so that K - 60 and K - 80 cannot overflow.
    std::int64_t percent;
    std::uint8_t insideValue;
    std::uint8_t outsideValue;
    double radiusScale;  // P
};

// The phases of K: the early outline grows up to 60, turns into the late
// outline up to 80, and the late outline moves outwards above.
constexpr std::int64_t kEarlyPhaseEnd = 60;
constexpr std::int64_t kBlendPhaseEnd = 80;

std::int32_t RevealPercent(float progress, bool reverse);
// D / 100 in a 160 x 120 reference frame, at least 1.
double RadiusScale(float centreX, float centreY);
RevealFrame SetupRevealFrame(const MaskRequest& request);

// Shape radius by phase, every operation in double; Real is the format the
// radius is kept in (single on the SSE path, double on the FPU path).
template <typename Real>
Real ShapeRadius(std::int64_t percent, Real early, Real late, Real percentReal, Real percentPast60, Real lateOffset) {
    if (percent <= kEarlyPhaseEnd) return static_cast<Real>((double(early) * double(percentReal)) / 60.0);
    if (percent <= kBlendPhaseEnd)
        return static_cast<Real>(double(early) + (double(late) - double(early)) * (double(percentPast60) / 20.0));
    return static_cast<Real>(double(late) + double(lateOffset));
}
