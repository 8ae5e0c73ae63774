/*
 * Defines the double-precision mask: a setup is derived once from the frame, then every pixel's
 * direction and distance are compared with the shape's radius. The setup also serves the fast FPU
 * kernel, which calls the same pixel function near the outline, so a change to the arithmetic here
 * reaches both. The curve state is passed through the setup and all pixel evaluations and must
 * have its working knots loaded beforehand.
 */
#include "render/mask_fpu.h"

#include <cmath>

#include "render/build_mask.h"
#include "render/number_format.h"
#include "render/reveal_angle.h"

double LateMinimumFpu(CurveWorkState& state, std::int32_t width) {
    // The late curve's values are loaded once for the whole loop, as every sample is taken from
    // the same curve. Five columns sample it at 0, 0.25, 0.5, 0.75 and 1.
    LoadLateCurveValues(state);
    // Starting at 1 caps the result: curve values above 1 do not raise it.
    double minimum = 1.0;
    const double lastColumn = double(width - 1);
    for (std::int32_t j = 0; j < width; ++j) {
        const double value = EvalLoadedCurve(state, double(j) / lastColumn);
        if (value < minimum) minimum = value;
    }
    return minimum;
}

std::int32_t CentreColumnFpu(float centreX, std::int32_t width) {
    return TruncToInt32(double(centreX) * double(width - 1));
}

std::int32_t CentreRowFpu(float centreY, std::int32_t height) {
    // centreY runs upward while rows run downward, hence the 1 - centreY: 0.25 on 101 rows gives
    // 0.75 x 100, row 75.
    return TruncToInt32((1.0 - double(centreY)) * double(height - 1));
}

FpuMaskSetup SetupFpuMask(const RevealFrame& frame, CurveWorkState& state) {
    FpuMaskSetup setup;
    setup.percent = frame.percent;
    setup.percentReal = double(frame.percent);
    setup.percentPast60 = double(frame.percent - 60);
    // The late offset moves the outline only above the blend phase; below it
    // the minimum, a curve value at every column, is not needed.
    setup.lateOffset = 0.0;
    if (frame.percent > kBlendPhaseEnd) {
        // Each percent past 80 adds a twentieth of the minimum. With a minimum of 0.5, 90 percent
        // gives 10 x 0.025 = 0.25, and 100 percent gives the whole 0.5.
        const double lateStep = LateMinimumFpu(state, frame.width) / 20.0;
        setup.lateOffset = double(frame.percent - 80) * lateStep;
    }
    setup.needsLate = frame.percent > kEarlyPhaseEnd;
    setup.radiusScale = frame.radiusScale;
    setup.insideValue = frame.insideValue;
    setup.outsideValue = frame.outsideValue;
    setup.centreColumn = CentreColumnFpu(frame.centreX, frame.width);
    setup.centreRow = CentreRowFpu(frame.centreY, frame.height);
    setup.lastColumn = double(frame.width - 1);
    setup.lastRow = double(frame.height - 1);
    return setup;
}

// Inside when the frame's shape radius in the pixel's direction exceeds its
// distance from the centre over the radius scale.
std::uint8_t FpuPixelByte(const FpuMaskSetup& setup, CurveWorkState& state, double x, double ySquared, double angle) {
    const double distance = std::sqrt(x * x + ySquared);
    const double t = CurveParameter(angle, kDoubleAngleConstants);
    const double early = EvalEarlyCurve(state, t);
    // Until the early phase ends, 0 takes the late curve's place and its evaluation is saved.
    // ComputeOutlineLimitsFromBinCurves puts in the same 0, which keeps the fast kernel's limits
    // in step with this value.
    const double late = setup.needsLate ? EvalLateCurve(state, t) : 0.0;
    const double radius = ShapeRadius<double>(setup.percent, early, late, setup.percentReal, setup.percentPast60,
                                              setup.lateOffset);
    return MaskByte(radius, distance / setup.radiusScale, setup.insideValue, setup.outsideValue);
}

void BuildRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask) {
    const FpuMaskSetup setup = SetupFpuMask(frame, state);
    for (std::int32_t i = 0; i < frame.height; ++i) {
        const double y = FpuRowY(setup, i);
        // The square is the same along a row, but y itself is still needed for the angle, because
        // squaring loses its sign.
        const double ySquared = y * y;
        std::uint8_t* row = mask + std::size_t(i) * std::size_t(frame.width);
        for (std::int32_t j = 0; j < frame.width; ++j) {
            const double x = FpuColumnX(setup, j);
            row[j] = FpuPixelByte(setup, state, x, ySquared, RevealAngle(x, y, kDoubleAngleConstants));
        }
    }
}

namespace {

void WritePerPixelFpu(PreparedMask& prepared, std::uint8_t* mask) {
    // The setup is built during this call, since the kernel has no prepare function; the prepared
    // mask's fpuSetup stays unfilled.
    BuildRevealMaskFpu(prepared.frame, prepared.curves, mask);
}

}  // namespace

const MaskKernel kPerPixelFpuKernel{Renderer::Fpu, Evaluation::PerPixel, nullptr, WritePerPixelFpu, nullptr};
