// The separable distance transform against brute force on masks of every
// kind, including single rows and columns, masks without an outline, and
// masks whose outline leaves many tiles far from it.
#include <gtest/gtest.h>

#include "mask_fixtures.h"

namespace {

struct DistanceCase {
    TestMask mask;
    std::int32_t reach;
};

void PrintTo(const DistanceCase& distanceCase, std::ostream* out) {
    *out << distanceCase.mask.name << ' ' << distanceCase.mask.width << 'x' << distanceCase.mask.height << " reach "
         << distanceCase.reach;
}

class OutlineDistanceTest : public testing::TestWithParam<DistanceCase> {};

TEST_P(OutlineDistanceTest, EqualsBruteForceBelowTheCap) {
    const DistanceCase& distanceCase = GetParam();
    const TestMask& mask = distanceCase.mask;
    std::vector<std::int32_t> squared;
    SquaredDistanceToOtherSide(mask.bytes.data(), mask.width, mask.height, distanceCase.reach, squared);
    EXPECT_EQ(squared, BruteForceSquaredDistance(mask, distanceCase.reach));
}

TestMask Uniform(std::uint8_t value) {
    return TestMask{value < 0x80 ? "all low" : "all high", 13, 5, std::vector<std::uint8_t>(65, value)};
}

// Lone low pixels on either side of the 16-pixel tile borders and in the
// corners, and a small disc, far enough apart that each pixel's tile is near
// the outline only by its own distance: a spread of the near tiles one
// tile short shows at reach 17.
TestMask ScatteredOutline() {
    TestMask mask{"scattered", 96, 80, std::vector<std::uint8_t>(96 * 80, 0xFF)};
    for (std::int32_t y = 0; y < mask.height; ++y) {
        for (std::int32_t x = 0; x < mask.width; ++x) {
            if ((x - 72) * (x - 72) + (y - 60) * (y - 60) < 64) mask.bytes[static_cast<std::size_t>(y) * 96 + x] = 0x00;
        }
    }
    const std::int32_t dots[][2] = {{15, 15}, {95, 0}, {0, 79}, {16, 63}};
    for (const auto& dot : dots) mask.bytes[static_cast<std::size_t>(dot[1]) * 96 + dot[0]] = 0x00;
    return mask;
}

TestMask SinglePixel() {
    TestMask mask{"single pixel", 9, 8, std::vector<std::uint8_t>(72, 0xFF)};
    mask.bytes[3 * 9 + 4] = 0x00;
    return mask;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, OutlineDistanceTest,
    testing::Values(DistanceCase{DiscMask(40, 30, 9.5), 3}, DistanceCase{DiscMask(40, 30, 9.5), 40},
                    DistanceCase{DiscMask(31, 33, 20.0), 6}, DistanceCase{RandomMask(23, 19, 1, 50), 4},
                    DistanceCase{RandomMask(23, 19, 2, 95), 9}, DistanceCase{RandomMask(23, 19, 3, 3), 30},
                    DistanceCase{RandomMask(1, 40, 4, 20), 7}, DistanceCase{RandomMask(40, 1, 5, 80), 7},
                    DistanceCase{RandomMask(1, 1, 6, 50), 2}, DistanceCase{SinglePixel(), 5},
                    DistanceCase{TiltedEdgeMask(30, 20), 12}, DistanceCase{Uniform(0x00), 4},
                    DistanceCase{Uniform(0xFF), 4}, DistanceCase{ScatteredOutline(), 1},
                    DistanceCase{ScatteredOutline(), 16}, DistanceCase{ScatteredOutline(), 17},
                    DistanceCase{ScatteredOutline(), 33}, DistanceCase{RandomMask(90, 70, 7, 99), 5}));

}  // namespace
