/*
 * Defines the single-precision mask: a setup is derived from the frame, then each row is walked
 * with a running x and every pixel is decided from its direction and distance. Where a result is
 * rounded to single is part of the definition, and the fast SSE kernel reproduces it. The curve
 * evaluator and the pixel decision can each be passed in, and the plain functions fill in
 * EvalShapeCurveSse and SsePixelByte. The shared knot count must be set before the setup is built.
 */
#include "render/mask_sse.h"

#include <cmath>

#include "render/build_mask.h"
#include "render/number_format.h"
#include "render/reveal_angle.h"
#include "shape/curve_sse.h"
#include "shape/curve_tables.h"

float LateMinimumSse(std::int32_t width) { return LateMinimumSseByCurve(width, EvalShapeCurveSse); }

float LateMinimumSseByCurve(std::int32_t width, SseCurve curve) {
    float minimum = 1.0f;
    const double lastColumn = double(width - 1);
    for (std::int32_t j = 0; j < width; ++j) {
        // The quotient is formed in double and rounded once, so the curve gets the single value
        // nearest to it.
        const float u = static_cast<float>(double(j) / lastColumn);
        const float value = curve(ReadCurveKnotCount(), u, kLateCurveSelector);
        if (value < minimum) minimum = value;
    }
    return minimum;
}

std::int32_t CentreColumnSse(float centreX, std::int32_t width) {
    const float lastColumn = static_cast<float>(width - 1);
    // The product is rounded to single before truncation, which can move the centre by a column
    // against CentreColumnFpu. For centreX 0.7 and width 11 it rounds up to 7 and gives column 7,
    // while the double product stays just below 7 and gives 6.
    return TruncToInt32(centreX * lastColumn);
}

std::int32_t CentreRowSse(float centreY, std::int32_t height) {
    const float lastRow = static_cast<float>(height - 1);
    // The flip turns the upward centreY into a downward row position and is rounded on its own,
    // before the product is.
    const float fromTop = 1.0f - centreY;
    return TruncToInt32(fromTop * lastRow);
}

SseMaskSetup SetupSseMask(const RevealFrame& frame) { return SetupSseMaskByCurve(frame, EvalShapeCurveSse); }

SseMaskSetup SetupSseMaskByCurve(const RevealFrame& frame, SseCurve curve) {
    SseMaskSetup setup;
    setup.percent = frame.percent;
    setup.percentReal = static_cast<float>(frame.percent);
    setup.percentPast60 = static_cast<float>(frame.percent - 60);
    // The late offset moves the outline only above the blend phase; below it
    // the minimum, a curve value at every column, is not needed.
    setup.lateOffset = 0.0f;
    if (frame.percent > kBlendPhaseEnd) {
        // Both the step and the offset are worked out in double and then rounded to single;
        // leaving out either rounding could shift the outline above the blend phase.
        const float lateStep = static_cast<float>(double(LateMinimumSseByCurve(frame.width, curve)) / 20.0);
        setup.lateOffset = static_cast<float>(double(frame.percent - 80) * double(lateStep));
    }
    setup.needsLate = frame.percent > kEarlyPhaseEnd;
    setup.radiusScale = frame.radiusScale;
    setup.insideValue = frame.insideValue;
    setup.outsideValue = frame.outsideValue;
    // The pixels take the count from the setup, while the late minimum above reads the shared one
    // directly, so the count must not change between the two.
    setup.knotCount = ReadCurveKnotCount();
    setup.centreColumn = CentreColumnSse(frame.centreX, frame.width);
    setup.centreRow = CentreRowSse(frame.centreY, frame.height);
    const double lastColumn = double(frame.width - 1);
    // For width 5 and centre column 2 the start is -4 / 4 = -1 and the step 2 / 4 = 0.5, so the
    // columns get -1, -0.5, 0, 0.5 and 1.
    setup.xStart = (-double(setup.centreColumn) * 2.0) / lastColumn;
    setup.xStep = 2.0 / lastColumn;
    setup.lastRow = double(frame.height - 1);
    return setup;
}

std::uint8_t SsePixelByte(const SseMaskSetup& setup, float x, float ySquared, double angle) {
    return SsePixelByteByCurve(setup, x, ySquared, angle, EvalShapeCurveSse);
}

void BuildRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask) {
    BuildRevealMaskSseByDecision(frame, SetupSseMask(frame), SsePixelByte, mask);
}

void BuildRevealMaskSseByDecision(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                  std::uint8_t* mask) {
    for (std::int32_t i = 0; i < frame.height; ++i) {
        const double y = SseRowY(setup, i);
        const float ySquared = static_cast<float>(y * y);
        std::uint8_t* row = mask + std::size_t(i) * std::size_t(frame.width);
        // x starts afresh on each row, so rounding errors build up along a row but never from row
        // to row, and every row sees the same x values.
        float x = static_cast<float>(setup.xStart);
        for (std::int32_t j = 0; j < frame.width; ++j) {
            row[j] = decide(setup, x, ySquared, RevealAngle(x, y, kSingleAngleConstants));
            x = static_cast<float>(double(x) + setup.xStep);
        }
    }
}

namespace {

// Builds its own setup while writing and leaves the prepared mask's sseSetup unused; only the
// frame is read from it.
void WritePerPixelSse(PreparedMask& prepared, std::uint8_t* mask) { BuildRevealMaskSse(prepared.frame, mask); }

}  // namespace

const MaskKernel kPerPixelSseKernel{Renderer::Sse, Evaluation::PerPixel, nullptr, WritePerPixelSse, nullptr};
