#include "render/fast_mask_fpu.h"

#include <cstring>

#include "render/mask_fpu.h"
#include "render/outline_limits.h"
#include "render/outline_span.h"
#include "render/reveal_angle.h"

namespace {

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
        auto exactByte = [&](std::int32_t i, std::int32_t j) {
            const double y = FpuRowY(setup, i);
            const double columnX = FpuColumnX(setup, j);
            return FpuPixelByte(setup, state, columnX, y * y, RevealAngle(columnX, y, kDoubleAngleConstants));
        };
        for (std::int32_t bandStart = 0; bandStart < height; bandStart += kTileSide) {
            BandRows band;
            band.firstRow = bandStart;
            band.count = height - bandStart < kTileSide ? height - bandStart : kTileSide;
            for (std::int32_t r = 0; r < band.count; ++r) {
                const double y = FpuRowY(setup, bandStart + r);
                band.y[r] = static_cast<float>(y);
                band.ySquared[r] = static_cast<float>(y * y);
                band.bytes[r] = mask + std::size_t(bandStart + r) * std::size_t(width);
            }
            WriteBandStrip(columns, band, limits, setup.insideValue, setup.outsideValue, exactByte);
        }
    }
}
