// The reveal mask on the FPU path: every value in double precision, x
// computed afresh from the column. Per-pixel evaluation, the definition.
#pragma once

#include <cstdint>

#include "render/reveal_frame.h"
#include "shape/curve_double.h"

// Late minimum m: the smallest of W samples of LateCurve at j / (W - 1).
double LateMinimumFpu(CurveWorkState& state, std::int32_t width);
// trunc(cx x (W - 1)) and trunc((1 - cy) x (H - 1)) in double.
std::int32_t CentreColumnFpu(float centreX, std::int32_t width);
std::int32_t CentreRowFpu(float centreY, std::int32_t height);

// Everything of an FPU mask that depends on the frame alone.
struct FpuMaskSetup {
    std::int64_t percent;
    double percentReal;    // K
    double percentPast60;  // K - 60
    double lateOffset;     // (K - 80) x q for K > 80, else 0 (unused)
    bool needsLate;        // K > 60
    double radiusScale;    // P
    std::uint8_t insideValue;
    std::uint8_t outsideValue;
    std::int32_t centreColumn;
    std::int32_t centreRow;
    double lastColumn;  // W - 1
    double lastRow;     // H - 1
};

// Evaluates the late minimum on the working state that build_mask.h prepares.
FpuMaskSetup SetupFpuMask(const RevealFrame& frame, CurveWorkState& state);

inline double FpuColumnX(const FpuMaskSetup& setup, std::int32_t column) {
    return ((double(column) - double(setup.centreColumn)) * 2.0) / setup.lastColumn;
}
inline double FpuRowY(const FpuMaskSetup& setup, std::int32_t row) {
    return ((double(row) - double(setup.centreRow)) * 2.0) / setup.lastRow;
}

// The mask byte of the pixel at (x, y) whose direction is angle.
std::uint8_t FpuPixelByte(const FpuMaskSetup& setup, CurveWorkState& state, double x, double ySquared, double angle);

// Writes W x H bytes.
void BuildRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask);
