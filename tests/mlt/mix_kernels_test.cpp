// The frame mix's vector kernels against their plain twins, byte for byte,
// on random inputs and on the cases at the edges of what they decide.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "mlt/mix_kernels.h"

namespace {

TEST(MixKernels, ChunkAllOfIsItsPlainTwin) {
    std::mt19937 random(7);
    // One byte past a vector boundary too: the loads are unaligned.
    std::vector<std::uint8_t> buffer(kChunkPixels + 1);
    for (const std::size_t offset : {std::size_t(0), std::size_t(1)}) {
        std::uint8_t* chunk = buffer.data() + offset;
        for (const std::uint8_t weight : {std::uint8_t(0x00), std::uint8_t(0xFF), std::uint8_t(0x80)}) {
            std::fill(chunk, chunk + kChunkPixels, weight);
            EXPECT_TRUE(ChunkAllOf(chunk, weight));
            EXPECT_TRUE(ChunkAllOfPortably(chunk, weight));
            EXPECT_FALSE(ChunkAllOf(chunk, std::uint8_t(weight ^ 1)));
            // Each place alone differing, by one bit and by all.
            for (std::int32_t at = 0; at < kChunkPixels; ++at) {
                for (const std::uint8_t flip : {std::uint8_t(0x01), std::uint8_t(0xFF)}) {
                    chunk[at] = std::uint8_t(weight ^ flip);
                    EXPECT_FALSE(ChunkAllOf(chunk, weight)) << "place " << at;
                    EXPECT_FALSE(ChunkAllOfPortably(chunk, weight)) << "place " << at;
                    chunk[at] = weight;
                }
            }
        }
        for (int trial = 0; trial < 2000; ++trial) {
            const std::uint8_t weight = trial % 2 ? 0xFF : 0x00;
            // Mostly the weight, a few others: both answers come up.
            for (std::int32_t k = 0; k < kChunkPixels; ++k)
                chunk[k] = random() % 64 == 0 ? std::uint8_t(random()) : weight;
            EXPECT_EQ(ChunkAllOf(chunk, weight), ChunkAllOfPortably(chunk, weight)) << "trial " << trial;
        }
    }
}

TEST(MixKernels, MixEightPairsIsItsPlainTwin) {
    std::mt19937 random(11);
    constexpr std::size_t kBytes = kStepPairs * kPairBytes;
    for (int trial = 0; trial < 20000; ++trial) {
        std::uint8_t outgoing[kBytes], incoming[kBytes], weights[2 * kStepPairs];
        for (auto& byte : outgoing) byte = std::uint8_t(random());
        for (auto& byte : incoming) byte = std::uint8_t(random());
        // Full weights, the ends of a soft edge and anything between.
        for (auto& weight : weights) {
            const unsigned pick = random() % 4;
            weight = pick == 0 ? 0x00 : pick == 1 ? 0xFF : std::uint8_t(random());
        }
        std::uint8_t vector[kBytes], plain[kBytes];
        std::copy(outgoing, outgoing + kBytes, vector);
        std::copy(outgoing, outgoing + kBytes, plain);
        const std::vector<std::uint8_t> incomingBefore(incoming, incoming + kBytes);
        MixEightPairs(vector, incoming, weights);
        MixEightPairsPortably(plain, incoming, weights);
        ASSERT_TRUE(std::equal(vector, vector + kBytes, plain)) << "trial " << trial;
        ASSERT_TRUE(std::equal(incoming, incoming + kBytes, incomingBefore.begin())) << "trial " << trial;
    }
}

}  // namespace
