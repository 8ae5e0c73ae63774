#include "render/fast_mask_sse.h"

#include <cstring>

#include "render/outline_limits.h"
#include "render/outline_span.h"
#include "render/reveal_angle.h"

namespace {

ShapeBand SseShapeBand(const SseMaskSetup& setup) {
    return ShapeBand{setup.percent,          double(setup.percentReal), double(setup.percentPast60),
                     double(setup.lateOffset), setup.radiusScale,       kSingleCurveMargin,
                     kSingleAngleConstants};
}

}  // namespace

void BuildFastRevealMaskSse(const RevealFrame& frame, std::uint8_t* mask) {
    BuildFastRevealMaskSseWith(frame, SetupSseMask(frame), SsePixelByte, mask);
}

void BuildFastRevealMaskSseWith(const RevealFrame& frame, const SseMaskSetup& setup, SsePixelDecision decide,
                                std::uint8_t* mask) {
    const std::int32_t width = frame.width;
    const std::int32_t height = frame.height;
    // A single column or row divides by zero: every distance is not a number
    // or infinite, and every pixel outside.
    if (width == 1 || height == 1) {
        std::memset(mask, setup.outsideValue, std::size_t(width) * std::size_t(height));
        return;
    }
    OutlineLimits limits;
    ComputeOutlineLimits(SseShapeBand(setup), limits);

    float stripX[kStripColumns];
    float x = static_cast<float>(setup.xStart);
    for (std::int32_t first = 0; first < width; first += kStripColumns) {
        const std::int32_t count = width - first < kStripColumns ? width - first : kStripColumns;
        // The same running sum on every row, as the per-pixel evaluation forms it.
        for (std::int32_t k = 0; k < count; ++k) {
            stripX[k] = x;
            x = static_cast<float>(double(x) + setup.xStep);
        }
        const StripColumns columns{stripX, first, first + count, first + FirstColumnNotLeft(stripX, 0, count)};
        auto exactByte = [&](std::int32_t i, std::int32_t j) {
            const double y = SseRowY(setup, i);
            const float ySquared = static_cast<float>(y * y);
            const float columnX = stripX[j - first];
            return decide(setup, columnX, ySquared, RevealAngle(columnX, y, kSingleAngleConstants));
        };
        for (std::int32_t bandStart = 0; bandStart < height; bandStart += kTileSide) {
            BandRows band;
            band.firstRow = bandStart;
            band.count = height - bandStart < kTileSide ? height - bandStart : kTileSide;
            for (std::int32_t r = 0; r < band.count; ++r) {
                const double y = SseRowY(setup, bandStart + r);
                band.y[r] = static_cast<float>(y);
                band.ySquared[r] = static_cast<float>(y * y);
                band.bytes[r] = mask + std::size_t(bandStart + r) * std::size_t(width);
            }
            WriteBandStrip(columns, band, limits, setup.insideValue, setup.outsideValue, exactByte);
        }
    }
}
