// The blend of the frei0r module against its formula for every weight and
// every byte of either clip, in runs of partial weights long and short.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "frei0r/weighted_mix.h"

namespace {

TEST(WeightedMix, EveryWeightAndByteGivesTheRoundedLinearMix) {
    const int width = 256, height = 256;
    const std::size_t pixels = std::size_t(width) * height;
    std::vector<std::uint8_t> outgoing(pixels * 4), incoming(pixels * 4), weights(pixels), output(pixels * 4);
    for (std::size_t p = 0; p < pixels; ++p) {
        // Rows alternate between all weights in order (long runs of partial
        // weights, 0 and 255 among them) and runs of 1 to 16 pixels.
        const std::size_t row = p / width, column = p % width;
        weights[p] = std::uint8_t(row % 2 == 0 ? column : (column / (1 + row % 16)) % 2 == 0 ? column : 0xFF);
        for (std::size_t channel = 0; channel < 4; ++channel) {
            outgoing[4 * p + channel] = std::uint8_t(row + 61 * channel);
            incoming[4 * p + channel] = std::uint8_t(255 - row + 17 * channel + column);
        }
    }
    MixByWeight(outgoing.data(), incoming.data(), weights.data(), output.data(), width, height);
    long mismatches = 0;
    for (std::size_t k = 0; k < output.size(); ++k) {
        const unsigned w = weights[k / 4];
        const unsigned expected = (outgoing[k] * w + incoming[k] * (255 - w) + 127) / 255;
        mismatches += output[k] != expected;
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
