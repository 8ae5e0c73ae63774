// The imaging library's blend: exact ends, a rounded linear mix, and writes
// confined to the region.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hostlibs/zeb32/blend_by_mask.h"
#include "tests/support/host_frames.h"

namespace {

TEST(MixByWeight, EndsAreExactAndTheMiddleIsTheNearestLinearMix) {
    // Walks all 256 * 256 * 256 inputs. A failure is raised only on a mismatch, and FAIL leaves
    // the test at the first one instead of printing millions.
    for (int weight = 0; weight < 256; ++weight) {
        for (int outgoing = 0; outgoing < 256; ++outgoing) {
            for (int incoming = 0; incoming < 256; ++incoming) {
                const int mixed = MixByWeight(static_cast<std::uint8_t>(outgoing), static_cast<std::uint8_t>(incoming),
                                              static_cast<std::uint8_t>(weight));
                // The weight belongs to the outgoing byte: 255 keeps it whole and 0 gives the
                // incoming one. Since 255 is odd, the quotient can never end in exactly one half,
                // so the nearest integer is unique and the rounding of ties plays no part.
                const double exact = (outgoing * weight + incoming * (255.0 - weight)) / 255.0;
                if (mixed != static_cast<int>(std::lround(exact))) {
                    FAIL() << "out " << outgoing << " in " << incoming << " weight " << weight << " gave " << mixed
                           << ", exact " << exact;
                }
            }
        }
    }
    EXPECT_EQ(MixByWeight(10, 200, 0xFF), 10);
    EXPECT_EQ(MixByWeight(10, 200, 0x00), 200);
}

TEST(MixByWeight, MoreWeightMovesTowardsTheOutgoingByte) {
    for (int weight = 1; weight < 256; ++weight) {
        // The outgoing byte 250 is far above the incoming 3, so the mix may stay level but must
        // not fall as the weight grows by one.
        EXPECT_GE(MixByWeight(250, 3, static_cast<std::uint8_t>(weight)),
                  MixByWeight(250, 3, static_cast<std::uint8_t>(weight - 1)));
    }
}

// Three frames of frameWidth pixels and frameRows rows with a region of
// width x height at (regionX, regionY); every byte encodes its position so a
// misplaced read shows.
struct BlendCase {
    std::int32_t frameWidth;
    std::int32_t frameRows;
    std::int32_t regionX;
    std::int32_t regionY;
    std::int32_t width;
    std::int32_t height;
};

constexpr std::uint8_t kUntouched = 0xA5;

class BlendRegionTest : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendRegionTest, WritesEveryRegionByteAndNothingElse) {
    const BlendCase& shape = GetParam();
    // Bytes from one row to the next, padding included; a pixel takes three bytes.
    const std::int32_t stride = HostRowStride(shape.frameWidth);
    const std::size_t frameBytes = static_cast<std::size_t>(stride) * shape.frameRows;
    std::vector<std::uint8_t> outgoing(frameBytes), incoming(frameBytes);
    for (std::size_t at = 0; at < frameBytes; ++at) {
        // The factors 7 and 13 are odd, so 256 neighbouring bytes of a frame all differ modulo 256
        // and a read shifted by a few bytes gives other values.
        outgoing[at] = static_cast<std::uint8_t>(at * 7 + 1);
        incoming[at] = static_cast<std::uint8_t>(255 - at * 13);
    }
    const std::size_t maskBytes = static_cast<std::size_t>(shape.width) * shape.height;
    std::vector<std::uint8_t> mask(maskBytes);
    for (std::size_t at = 0; at < maskBytes; ++at) {
        // Both ends and values in between, in every row.
        static constexpr std::uint8_t kWeights[] = {0x00, 0xFF, 0x80, 0x01, 0xFE, 0x40};
        // Stepping by 5 modulo 6 visits all six weights within six neighbouring pixels, and the
        // row term shifts the pattern from row to row. The first weights are 0x00, 0x40, 0xFE,
        // 0x01, 0x80, 0xFF when a row is at least six wide.
        mask[at] = kWeights[(at * 5 + at / shape.width) % 6];
    }
    // Guard bytes beyond either end of the destination frame.
    const std::size_t guard = 64;
    std::vector<std::uint8_t> destination(frameBytes + 2 * guard, kUntouched);
    // All three frames share this offset. For the region at (2, 1) it is one stride plus 6 bytes.
    // The mask has no such offset: it covers the region alone.
    const std::size_t regionOffset = static_cast<std::size_t>(shape.regionY) * stride + 3 * shape.regionX;

    BlendRegionUnderMask(destination.data() + guard + regionOffset, outgoing.data() + regionOffset,
                         incoming.data() + regionOffset, mask.data(), shape.width, shape.height, stride);

    for (std::size_t at = 0; at < destination.size(); ++at) {
        const bool inFrame = at >= guard && at < guard + frameBytes;
        // Wraps to a huge number in the leading guard, which is harmless because it is used only
        // where inFrame holds.
        const std::size_t frameAt = at - guard;
        // The signed cast matters: a row above the region, or a byte left of it, must come out
        // negative rather than wrap round.
        const std::int64_t row = inFrame ? static_cast<std::int64_t>(frameAt / stride) - shape.regionY : -1;
        const std::int64_t byteInRow = inFrame ? static_cast<std::int64_t>(frameAt % stride) - 3 * shape.regionX : -1;
        // Row padding falls outside as well, because its byte offset is at least three times the
        // region's width, so the blend must leave it untouched.
        const bool inRegion = row >= 0 && row < shape.height && byteInRow >= 0 && byteInRow < 3 * shape.width;
        if (!inRegion) {
            ASSERT_EQ(destination[at], kUntouched) << "byte " << at << " outside the region was written";
            continue;
        }
        // Mask rows are packed with no padding, and the three bytes of a pixel share one weight.
        const std::uint8_t weight = mask[row * shape.width + byteInRow / 3];
        ASSERT_EQ(destination[at], MixByWeight(outgoing[frameAt], incoming[frameAt], weight))
            << "region row " << row << " byte " << byteInRow;
    }
}

INSTANTIATE_TEST_SUITE_P(Regions, BlendRegionTest,
                         testing::Values(BlendCase{1, 1, 0, 0, 1, 1},      // one pixel, padded row
                                         BlendCase{9, 7, 0, 0, 9, 7},      // the whole frame
                                         BlendCase{11, 6, 2, 1, 5, 3},     // inner region, row padding
                                         BlendCase{16, 4, 15, 3, 1, 1},    // last pixel, no padding
                                         BlendCase{7, 9, 3, 0, 4, 9},      // right edge, every row
                                         BlendCase{33, 2, 0, 1, 33, 1}));  // one full row

TEST(BlendRegion, NonPositiveSizesWriteNothing) {
    std::vector<std::uint8_t> destination(64, kUntouched);
    const std::vector<std::uint8_t> frame(64, 1), mask(16, 0xFF);
    for (auto [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-1, 4}, std::pair{4, -3}}) {
        // With weight 0xFF and frames full of 1, a written byte would turn from 0xA5 to 1 and
        // show. The buffer has room for the four rows of 12 bytes that the positive sizes suggest.
        BlendRegionUnderMask(destination.data(), frame.data(), frame.data(), mask.data(), width, height, 12);
        EXPECT_EQ(destination, std::vector<std::uint8_t>(64, kUntouched)) << width << " x " << height;
    }
}

}  // namespace
