// The reveal mask on the SSE path: single-precision curves, a running
// single-precision x. Per-pixel evaluation, the definition of the mask.
#pragma once

#include <cmath>
#include <cstdint>

#include "render/number_format.h"
#include "render/reveal_angle.h"
#include "render/reveal_frame.h"
#include "shape/curve_tables.h"

// A single-precision curve evaluator with the arguments of EvalShapeCurveSse.
using SseCurve = float (*)(std::int32_t count, float t, std::int32_t curve);

// Late minimum m: the smallest of W samples of LateCurve at single(j / (W - 1)).
float LateMinimumSse(std::int32_t width);
float LateMinimumSseByCurve(std::int32_t width, SseCurve curve);
// trunc(single(cx x single(W - 1))) and trunc(single(single(1 - cy) x single(H - 1))).
std::int32_t CentreColumnSse(float centreX, std::int32_t width);
std::int32_t CentreRowSse(float centreY, std::int32_t height);

// Everything of an SSE mask that depends on the frame alone.
struct SseMaskSetup {
    std::int64_t percent;
    float percentReal;    // K, single
    float percentPast60;  // K - 60, single
    float lateOffset;     // single((K - 80) x q) for K > 80, else 0 (unused)
    bool needsLate;       // K > 60
    double radiusScale;   // P
    std::uint8_t insideValue;
    std::uint8_t outsideValue;
    std::int32_t knotCount;
    std::int32_t centreColumn;
    std::int32_t centreRow;
    double xStart;   // x of column 0
    double xStep;    // 2 / (W - 1)
    double lastRow;  // H - 1
};

// Evaluates the late minimum on the knot count that build_mask.h sets.
SseMaskSetup SetupSseMask(const RevealFrame& frame);
// The same on another evaluator's curves: lets a test stand in curves of
// another processor's reciprocal estimate.
SseMaskSetup SetupSseMaskByCurve(const RevealFrame& frame, SseCurve curve);

// y of row i: twice its distance from the centre row, over H - 1.
inline double SseRowY(const SseMaskSetup& setup, std::int32_t row) {
    return ((double(row) - double(setup.centreRow)) * 2.0) / setup.lastRow;
}

// The mask byte of the pixel at (x, y) whose direction is angle.
std::uint8_t SsePixelByte(const SseMaskSetup& setup, float x, float ySquared, double angle);

// The same with curve(count, t, selector) for the single-precision curves:
// inside when the frame's shape radius in the pixel's direction exceeds its
// distance from the centre over the radius scale.
template <typename Curve>
std::uint8_t SsePixelByteByCurve(const SseMaskSetup& setup, float x, float ySquared, double angle, Curve curve) {
    const double distance = std::sqrt(double(x) * double(x) + double(ySquared));
    const float t = static_cast<float>(CurveParameter(angle, kSingleAngleConstants));
    const float early = curve(setup.knotCount, t, kEarlyCurveSelector);
    const float late = setup.needsLate ? curve(setup.knotCount, t, kLateCurveSelector) : 0.0f;
    const float radius = ShapeRadius<float>(setup.percent, early, late, setup.percentReal, setup.percentPast60,
                                            setup.lateOffset);
    return MaskByte(radius, distance / setup.radiusScale, setup.insideValue, setup.outsideValue);
}

// The exact byte of one pixel, as SsePixelByte gives it.
using SsePixelDecision = std::uint8_t (*)(const SseMaskSetup& setup, float x, float ySquared, double angle);

// Writes W x H bytes of inside or outside values.
void BuildRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask);
// The same on a given setup, with decide for every pixel.
void BuildRevealMaskSseByDecision(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                  std::uint8_t* mask);
