#include "hostlibs/zeb32/blend_by_mask.h"

#include <cstddef>

void BlendRegionUnderMask(std::uint8_t* destination, const std::uint8_t* outgoing,
                          const std::uint8_t* incoming, const std::uint8_t* weightMask,
                          std::int32_t width, std::int32_t height, std::int32_t rowStride) {
    if (width <= 0 || height <= 0) return;
    if (destination == nullptr || outgoing == nullptr || incoming == nullptr || weightMask == nullptr) {
        return;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        const std::ptrdiff_t frameRow = static_cast<std::ptrdiff_t>(row) * rowStride;
        const std::uint8_t* weights = weightMask + static_cast<std::ptrdiff_t>(row) * width;
        std::uint8_t* out = destination + frameRow;
        const std::uint8_t* from = outgoing + frameRow;
        const std::uint8_t* to = incoming + frameRow;
        for (std::int32_t column = 0; column < width; ++column) {
            const std::uint8_t weight = weights[column];
            for (int channel = 0; channel < 3; ++channel) {
                const std::ptrdiff_t at = 3 * static_cast<std::ptrdiff_t>(column) + channel;
                out[at] = MixByWeight(from[at], to[at], weight);
            }
        }
    }
}
