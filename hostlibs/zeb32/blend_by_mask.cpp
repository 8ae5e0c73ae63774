/*
 * Blends row by row, splitting each mask row into runs: neighbouring pixels that share weight 0x00
 * or 0xFF go through one memcpy, and any other pixel has its three bytes mixed by MixByWeight.
 */
#include "hostlibs/zeb32/blend_by_mask.h"

#include <cstddef>
#include <cstring>

void BlendRegionUnderMask(std::uint8_t* destination, const std::uint8_t* outgoing, const std::uint8_t* incoming,
                          const std::uint8_t* weightMask, std::int32_t width, std::int32_t height,
                          std::int32_t rowStride) {
    if (width <= 0 || height <= 0) return;
    if (destination == nullptr || outgoing == nullptr || incoming == nullptr || weightMask == nullptr) {
        return;
    }
    for (std::int32_t row = 0; row < height; ++row) {
        // Frame rows step by rowStride bytes but mask rows by width, so each needs its own offset.
        const std::ptrdiff_t frameRow = static_cast<std::ptrdiff_t>(row) * rowStride;
        const std::uint8_t* weights = weightMask + static_cast<std::ptrdiff_t>(row) * width;
        std::uint8_t* out = destination + frameRow;
        const std::uint8_t* from = outgoing + frameRow;
        const std::uint8_t* to = incoming + frameRow;
        std::int32_t column = 0;
        while (column < width) {
            const std::uint8_t weight = weights[column];
            if (weight == 0x00 || weight == 0xFF) {
                // Runs of a full weight, most of a reveal mask, are copies.
                std::int32_t end = column + 1;
                while (end < width && weights[end] == weight) ++end;
                const std::ptrdiff_t at = 3 * static_cast<std::ptrdiff_t>(column);
                // MixByWeight would give the same bytes at these two weights. With weights FF FF
                // FF 40 from column 2, end stops at 5 and 9 bytes are copied from offset 6.
                std::memcpy(out + at, (weight == 0xFF ? from : to) + at, 3 * static_cast<std::size_t>(end - column));
                column = end;
                continue;
            }
            for (int channel = 0; channel < 3; ++channel) {
                const std::ptrdiff_t at = 3 * static_cast<std::ptrdiff_t>(column) + channel;
                // Outgoing 200, incoming 100 and weight 64 give (12800 + 19100 + 127) / 255 = 125.
                out[at] = MixByWeight(from[at], to[at], weight);
            }
            ++column;
        }
    }
}
