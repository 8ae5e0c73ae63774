#include "render/fast_mask_fpu.h"

#include <cstring>

#include "render/mask_fpu.h"
#include "render/outline_limits.h"
#include "render/outline_span.h"
#include "render/reveal_angle.h"

namespace {

// Columns per strip: the single-precision x of a strip's columns is kept in
// a table on the stack, and every row of the frame is written strip by strip.
constexpr std::int32_t kStripColumns = 512;

ShapeBand FpuShapeBand(const FpuMaskSetup& setup) {
    return ShapeBand{setup.percent,    setup.percentReal, setup.percentPast60, setup.lateOffset,
                     setup.radiusScale, kDoubleCurveMargin, kDoubleAngleConstants};
}

}  // namespace

void BuildFastRevealMaskFpu(const RevealFrame& frame, CurveWorkState& state, std::uint8_t* mask) {
    const FpuMaskSetup setup = SetupFpuMask(frame, state);
    const std::int32_t width = frame.width;
    const std::int32_t height = frame.height;
    // A single column or row divides by zero: every distance is not a number
    // or infinite, and every pixel outside.
    if (width == 1 || height == 1) {
        std::memset(mask, setup.outsideValue, std::size_t(width) * std::size_t(height));
        return;
    }
    OutlineLimits limits;
    ComputeOutlineLimits(FpuShapeBand(setup), limits);

    float stripX[kStripColumns];
    for (std::int32_t first = 0; first < width; first += kStripColumns) {
        const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
        for (std::int32_t k = 0; k < count; ++k) stripX[k] = static_cast<float>(FpuColumnX(setup, first + k));
        const StripColumns columns{stripX, first, first + count, first + FirstColumnNotLeft(stripX, 0, count)};
        for (std::int32_t i = 0; i < height; ++i) {
            const double y = FpuRowY(setup, i);
            const double ySquared = y * y;
            auto exactByte = [&](std::int32_t j) {
                const double columnX = FpuColumnX(setup, j);
                return FpuPixelByte(setup, state, columnX, ySquared,
                                    RevealAngle(columnX, y, kDoubleAngleConstants));
            };
            WriteRowStrip(mask + std::size_t(i) * std::size_t(width), columns, static_cast<float>(y),
                          static_cast<float>(ySquared), limits, setup.insideValue, setup.outsideValue, exactByte);
        }
    }
}
