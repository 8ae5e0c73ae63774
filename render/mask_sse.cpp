#include "render/mask_sse.h"

#include <cmath>

#include "render/number_format.h"
#include "render/reveal_angle.h"
#include "shape/curve_sse.h"
#include "shape/curve_tables.h"

float LateMinimumSse(std::int32_t width) {
    float minimum = 1.0f;
    const double lastColumn = double(width - 1);
    for (std::int32_t j = 0; j < width; ++j) {
        const float u = static_cast<float>(double(j) / lastColumn);
        const float value = EvalShapeCurveSse(ReadCurveKnotCount(), u, kLateCurveSelector);
        if (value < minimum) minimum = value;
    }
    return minimum;
}

std::int32_t CentreColumnSse(float centerX, std::int32_t width) {
    const float lastColumn = static_cast<float>(width - 1);
    return TruncToInt32(centerX * lastColumn);
}

std::int32_t CentreRowSse(float centerY, std::int32_t height) {
    const float lastRow = static_cast<float>(height - 1);
    const float fromTop = 1.0f - centerY;
    return TruncToInt32(fromTop * lastRow);
}

// Each pixel is inside when the band's shape radius in its direction exceeds
// its distance from the centre over the radius scale.
void BuildRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask) {
    const std::int32_t width = frame.width;
    const std::int32_t height = frame.height;
    const std::int64_t percent = frame.percent;
    const double radiusScale = frame.radiusScale;
    const std::uint8_t inside = frame.insideValue;
    const std::uint8_t outside = frame.outsideValue;

    const float lateMinimum = LateMinimumSse(width);
    const float lateStep = static_cast<float>(double(lateMinimum) / 20.0);
    const float lateOffset = static_cast<float>(double(percent - 80) * double(lateStep));
    const float percentReal = static_cast<float>(percent);
    const float percentPast60 = static_cast<float>(percent - 60);
    const bool needsLate = percent > kEarlyBandEnd;

    const std::int32_t centreColumn = CentreColumnSse(frame.centerX, width);
    const std::int32_t centreRow = CentreRowSse(frame.centerY, height);
    const double lastColumn = double(width - 1);
    const double lastRow = double(height - 1);
    const double xStart = (-double(centreColumn) * 2.0) / lastColumn;
    const double xStep = 2.0 / lastColumn;
    const std::int32_t count = ReadCurveKnotCount();

    for (std::int32_t i = 0; i < height; ++i) {
        const double y = ((double(i) - double(centreRow)) * 2.0) / lastRow;
        const float ySquared = static_cast<float>(y * y);
        float x = static_cast<float>(xStart);
        std::uint8_t* row = mask + std::size_t(i) * std::size_t(width);
        for (std::int32_t j = 0; j < width; ++j) {
            const double distance = std::sqrt(double(x) * double(x) + double(ySquared));
            const double angle = RevealAngle(x, y, kSingleAngleConstants);
            const float t = static_cast<float>(CurveParameter(angle, kSingleAngleConstants));
            const float early = EvalShapeCurveSse(count, t, kEarlyCurveSelector);
            const float late = needsLate ? EvalShapeCurveSse(count, t, kLateCurveSelector) : 0.0f;
            const float radius = ShapeRadius<float>(percent, early, late, percentReal, percentPast60, lateOffset);
            row[j] = MaskByte(radius, distance / radiusScale, inside, outside);
            x = static_cast<float>(double(x) + xStep);
        }
    }
}
