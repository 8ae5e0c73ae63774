#include "render/mask_fpu.h"

#include <cmath>

#include "render/number_format.h"
#include "render/reveal_angle.h"

double LateMinimumFpu(CurveWorkState& state, std::int32_t width) {
    LoadLateCurveValues(state);
    double minimum = 1.0;
    const double lastColumn = double(width - 1);
    for (std::int32_t j = 0; j < width; ++j) {
        const double value = EvalLoadedCurve(state, double(j) / lastColumn);
        if (value < minimum) minimum = value;
    }
    return minimum;
}

std::int32_t CentreColumnFpu(float centerX, std::int32_t width) {
    return TruncToInt32(double(centerX) * double(width - 1));
}

std::int32_t CentreRowFpu(float centerY, std::int32_t height) {
    return TruncToInt32((1.0 - double(centerY)) * double(height - 1));
}

// Each pixel is inside when the band's shape radius in its direction exceeds
// its distance from the centre over the radius scale.
void BuildRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask) {
    const std::int32_t width = frame.width;
    const std::int32_t height = frame.height;
    const std::int64_t percent = frame.percent;
    const double radiusScale = frame.radiusScale;
    const std::uint8_t inside = frame.insideValue;
    const std::uint8_t outside = frame.outsideValue;

    const double lateMinimum = LateMinimumFpu(state, width);
    const double lateStep = lateMinimum / 20.0;
    const double lateOffset = double(percent - 80) * lateStep;
    const double percentReal = double(percent);
    const double percentPast60 = double(percent - 60);
    const bool needsLate = percent > kEarlyBandEnd;

    const std::int32_t centreColumn = CentreColumnFpu(frame.centerX, width);
    const std::int32_t centreRow = CentreRowFpu(frame.centerY, height);
    const double lastColumn = double(width - 1);
    const double lastRow = double(height - 1);

    for (std::int32_t i = 0; i < height; ++i) {
        const double y = ((double(i) - double(centreRow)) * 2.0) / lastRow;
        const double ySquared = y * y;
        std::uint8_t* row = mask + std::size_t(i) * std::size_t(width);
        for (std::int32_t j = 0; j < width; ++j) {
            const double x = ((double(j) - double(centreColumn)) * 2.0) / lastColumn;
            const double distance = std::sqrt(x * x + ySquared);
            const double angle = RevealAngle(x, y, kDoubleAngleConstants);
            const double t = CurveParameter(angle, kDoubleAngleConstants);
            const double early = EvalEarlyCurve(state, t);
            const double late = needsLate ? EvalLateCurve(state, t) : 0.0;
            const double radius = ShapeRadius<double>(percent, early, late, percentReal, percentPast60, lateOffset);
            row[j] = MaskByte(radius, distance / radiusScale, inside, outside);
        }
    }
}
