/*
 * Derives the values that stay fixed for a whole frame from the host's parameters.
 * SetupRevealFrame copies size and centre, and works out percent, fill values and radius scale
 * independently of one another.
 */
#include "render/reveal_frame.h"

#include <cmath>

#include "render/number_format.h"

std::int32_t RevealPercent(float progress, std::uint32_t options) {
    // Progress 0.756 gives 75, or 25 in reverse.
    const std::int32_t percent = TruncToInt32(double(progress) * 100.0);
    if (!(options & kOptionReverse)) return percent;
    // 100 - percent in 32-bit integers, wrapping around as the processor
    // does: 100 - 0x80000000 is -2147483548. Unsigned, so it is defined.
    return static_cast<std::int32_t>(100u - static_cast<std::uint32_t>(percent));
}

// Measures from the centre to the farthest corner, taking the longer side on each axis: (0.5, 0.5)
// gives 80 and 60, diagonal 100, scale 1; (0, 0) gives 160 and 120, scale 2.
double RadiusScale(float centerX, float centerY) {
    const double cx = centerX;
    const double cy = centerY;
    const std::int64_t dy = cy >= 0.5 ? TruncToInt32(120.0 * cy) : TruncToInt32(120.0 * (1.0 - cy));
    const std::int64_t dx = cx >= 0.5 ? TruncToInt32(160.0 * cx) : TruncToInt32(160.0 * (1.0 - cx));
    // Each square is below 2^62, so their sum fits unsigned 64 bits for any centre.
    const std::uint64_t sumOfSquares = std::uint64_t(dy * dy) + std::uint64_t(dx * dx);
    const std::int32_t diagonal = TruncToInt32(std::sqrt(double(sumOfSquares)));
    const double scale = double(diagonal) / 100.0;
    return scale < 1.0 ? 1.0 : scale;
}

RevealFrame SetupRevealFrame(const EffFrameParams& params) {
    RevealFrame frame;
    frame.width = params.regionWidth;
    frame.height = params.regionHeight;
    frame.centerX = params.centerX;
    frame.centerY = params.centerY;
    frame.percent = RevealPercent(params.progress, params.options);
    // Reverse swaps the fill values as well as running the percent down; both must follow the same
    // option bit.
    const bool reverse = (params.options & kOptionReverse) != 0;
    frame.insideValue = reverse ? 0xFF : 0x00;
    frame.outsideValue = reverse ? 0x00 : 0xFF;
    frame.radiusScale = RadiusScale(params.centerX, params.centerY);
    return frame;
}
