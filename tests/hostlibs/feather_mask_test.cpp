// The mask transform: how maskParam and the option bits choose the feather,
// its exact values across an edge, where it may change the mask at all, and
// its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "hostlibs/zeb32/feather_mask.h"
#include "hostlibs/zeb32/feather_settings.h"
#include "mask_fixtures.h"

namespace {

// ---- Choosing the feather -------------------------------------------------

struct ChoiceCase {
    std::int32_t maskParam;
    std::uint32_t options;
    // False means ChooseFeather has to refuse; the expected width and profile are then ignored.
    bool served;
    std::int32_t width;
    FeatherProfile profile;
};

class ChooseFeatherTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseFeatherTest, MapsParameterAndOptionBits) {
    const ChoiceCase& choice = GetParam();
    // No served case expects a width of -99, so a width that was never stored shows up.
    FeatherSettings settings{-99, FeatherProfile::Smoothstep};
    ASSERT_EQ(ChooseFeather(choice.maskParam, choice.options, &settings), choice.served);
    if (!choice.served) return;
    EXPECT_EQ(settings.widthPixels, choice.width);
    EXPECT_EQ(settings.profile, choice.profile);
}

constexpr auto kLinear = FeatherProfile::Linear;
constexpr auto kSmooth = FeatherProfile::Smoothstep;

// With maskParam 0, bits 4 to 6 act as an index: 0 to 3 give linear widths 0, 2, 4 and 8, and 4 to
// 7 give smoothstep widths 4, 8, 16 and 32. So 0x50 is index 5, smoothstep over 8, and 0x91 keeps
// only its 0x10. A nonzero maskParam gives its magnitude, at most 255, and bit 6 alone still picks
// the profile. INT32_MIN needs care because its magnitude does not fit in 32 signed bits.
INSTANTIATE_TEST_SUITE_P(
    Table, ChooseFeatherTest,
    testing::Values(ChoiceCase{0, 0x00, true, 0, kLinear}, ChoiceCase{0, 0x10, true, 2, kLinear},
                    ChoiceCase{0, 0x20, true, 4, kLinear}, ChoiceCase{0, 0x30, true, 8, kLinear},
                    ChoiceCase{0, 0x40, true, 4, kSmooth}, ChoiceCase{0, 0x50, true, 8, kSmooth},
                    ChoiceCase{0, 0x60, true, 16, kSmooth}, ChoiceCase{0, 0x70, true, 32, kSmooth},
                    // Bits outside 4 to 6 play no part.
                    ChoiceCase{0, 0xFFFFFF8Fu, true, 0, kLinear}, ChoiceCase{0, 0x91, true, 2, kLinear},
                    // maskParam sets the width, the bits still the profile.
                    ChoiceCase{7, 0x00, true, 7, kLinear}, ChoiceCase{7, 0x70, true, 7, kSmooth},
                    ChoiceCase{-7, 0x40, true, 7, kSmooth}, ChoiceCase{255, 0, true, 255, kLinear},
                    ChoiceCase{-255, 0, true, 255, kLinear}, ChoiceCase{256, 0x10, false, 0, kLinear},
                    ChoiceCase{-256, 0, false, 0, kLinear}, ChoiceCase{INT32_MIN, 0, false, 0, kLinear},
                    ChoiceCase{INT32_MAX, 0, false, 0, kLinear}));

// ---- Exact values across a straight edge -----------------------------------

struct EdgeCase {
    std::int32_t maskParam;
    std::uint32_t options;
    std::vector<std::uint8_t> row;  // 16 pixels, low side 0..7, high side 8..15
};

class FeatherEdgeTest : public testing::TestWithParam<EdgeCase> {};

// Take options 0x10, a linear ramp with F = 2. The high pixel beside the edge has d = 1, so u =
// 2.5 / 4 = 0.625 and 255 u = 159.4, stored as 159; its low neighbour gets 255 - 159 = 96. At d =
// 2, u = 0.875 gives 223 and 32. At d = 3, u would exceed 1, so the pixel keeps 0xFF.
TEST_P(FeatherEdgeTest, RampFollowsTheProfileOverTheWidth) {
    const EdgeCase& edge = GetParam();
    std::vector<std::uint8_t> source(16 * 3);
    // All three rows are alike with the edge between columns 7 and 8, so the nearest pixel of the
    // other side lies in the same row and d is a whole number.
    for (std::size_t at = 0; at < source.size(); ++at) source[at] = at % 16 < 8 ? 0x00 : 0xFF;
    // The fill 0x5A is 90, which occurs in no expected row, so a pixel left unwritten fails.
    std::vector<std::uint8_t> target(source.size(), 0x5A);
    ASSERT_EQ(FeatherMaskOutline(source.data(), target.data(), 16, 3, edge.maskParam, edge.options), 0);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(std::vector<std::uint8_t>(target.begin() + 16 * row, target.begin() + 16 * (row + 1)), edge.row)
            << "row " << row;
    }
}

// Values: 255 u (linear) or 255 u^2 (3 - 2u) (smoothstep), rounded, with
// u = (F + d - 0.5) / 2F for a pixel d pixels from the other side.
INSTANTIATE_TEST_SUITE_P(
    Profiles, FeatherEdgeTest,
    testing::Values(EdgeCase{1, 0x00, {0, 0, 0, 0, 0, 0, 0, 64, 191, 255, 255, 255, 255, 255, 255, 255}},
                    EdgeCase{-1, 0x00, {0, 0, 0, 0, 0, 0, 0, 64, 191, 255, 255, 255, 255, 255, 255, 255}},
                    EdgeCase{0, 0x10, {0, 0, 0, 0, 0, 0, 32, 96, 159, 223, 255, 255, 255, 255, 255, 255}},
                    EdgeCase{0, 0x20, {0, 0, 0, 0, 16, 48, 80, 112, 143, 175, 207, 239, 255, 255, 255, 255}},
                    EdgeCase{0, 0x40, {0, 0, 0, 0, 3, 24, 59, 104, 151, 196, 231, 252, 255, 255, 255, 255}},
                    EdgeCase{3, 0x50, {0, 0, 0, 0, 0, 5, 40, 96, 159, 215, 250, 255, 255, 255, 255, 255}}));

// ---- Exact values around one low pixel, off the axes -------------------------

struct PointCase {
    // Also becomes part of the test's name through the lambda at the instantiation, so it must be
    // unique and hold only letters, digits and underscores.
    const char* name;
    std::int32_t maskParam;
    std::uint32_t options;
    // High-side values by squared distance d^2 to the low pixel, up to the
    // band's end F^2 + F; farther pixels keep 0xFF, and the low pixel itself
    // gets 255 minus the value at d^2 = 1.
    std::map<std::int32_t, std::uint8_t> valueBySquaredDistance;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const PointCase& point, std::ostream* out) { *out << point.name; }

class FeatherPointTest : public testing::TestWithParam<PointCase> {};

// A 9 x 9 mask, high but for its middle pixel: distances on the axes, on
// the diagonals and between them, at widths that are not powers of two, so
// that a value truncated instead of rounded shows.
TEST_P(FeatherPointTest, ValueFollowsTheDistanceToTheLowPixel) {
    const PointCase& point = GetParam();
    // The corners are the farthest pixels, at d^2 = 4 * 4 + 4 * 4 = 32. Width 6 has its band end
    // at 36 + 6 = 42 and so reaches them, which is why its table lists 32; width 5 ends at 30 and
    // leaves the corners at 0xFF.
    constexpr std::int32_t kSide = 9, kMiddle = 4;
    std::vector<std::uint8_t> source(kSide * kSide, 0xFF);
    source[kMiddle * kSide + kMiddle] = 0x00;
    std::vector<std::uint8_t> target(source.size(), 0x5A);
    ASSERT_EQ(FeatherMaskOutline(source.data(), target.data(), kSide, kSide, point.maskParam, point.options), 0);
    for (std::int32_t y = 0; y < kSide; ++y) {
        for (std::int32_t x = 0; x < kSide; ++x) {
            // A step of 3 across and 1 down gives 10. For linear width 3 that is u = (3 + 3.162 -
            // 0.5) / 6 = 0.9437 and 255 u = 240.65, so rounding gives the listed 241 where
            // truncating would give 240.
            const std::int32_t squared = (x - kMiddle) * (x - kMiddle) + (y - kMiddle) * (y - kMiddle);
            const auto value = point.valueBySquaredDistance.find(squared);
            // The middle pixel is the only low one and its nearest high pixel is one step away, so
            // it mirrors the value at distance 1: for linear width 1 that is 255 - 191 = 64. Every
            // case therefore needs an entry for 1, or at() throws.
            const int expected = squared == 0 ? 255 - point.valueBySquaredDistance.at(1)
                                 : value == point.valueBySquaredDistance.end() ? 0xFF
                                                                               : value->second;
            EXPECT_EQ(target[y * kSide + x], expected) << "column " << x << " row " << y << ", d^2 = " << squared;
        }
    }
}

// Worked out from 255 u (linear) or 255 u^2 (3 - 2u) (smoothstep), rounded
// to nearest, u = (F + d - 0.5) / 2F.
INSTANTIATE_TEST_SUITE_P(
    Widths, FeatherPointTest,
    testing::Values(PointCase{"linear_1", 1, 0x00, {{1, 191}, {2, 244}}},
                    PointCase{
                        "linear_3", 3, 0x00, {{1, 149}, {2, 166}, {4, 191}, {5, 201}, {8, 226}, {9, 234}, {10, 241}}},
                    PointCase{"linear_6",
                              6,
                              0x00,
                              {{1, 138},
                               {2, 147},
                               {4, 159},
                               {5, 164},
                               {8, 177},
                               {9, 181},
                               {10, 184},
                               {13, 193},
                               {16, 202},
                               {17, 204},
                               {18, 207},
                               {20, 212},
                               {25, 223},
                               {32, 237}}},
                    PointCase{"smoothstep_5",
                              5,
                              0x40,
                              {{1, 147},
                               {2, 162},
                               {4, 183},
                               {5, 191},
                               {8, 210},
                               {9, 215},
                               {10, 220},
                               {13, 231},
                               {16, 240},
                               {17, 242},
                               {18, 244},
                               {20, 247},
                               {25, 253}}}),
    [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

// ---- Where the feather may change the mask ---------------------------------

struct RegionCase {
    TestMask mask;
    std::int32_t maskParam;
    std::uint32_t options;
    std::int32_t width;  // the feather width these settings stand for
};

// Names a failing case by its mask and settings, since the mask's bytes would say little in a
// failure message.
void PrintTo(const RegionCase& regionCase, std::ostream* out) {
    *out << regionCase.mask.name << " maskParam " << regionCase.maskParam << " options 0x" << std::hex
         << regionCase.options;
}

class FeatherRegionTest : public testing::TestWithParam<RegionCase> {};

TEST_P(FeatherRegionTest, OnlyPixelsWithinTheWidthOfTheOutlineChange) {
    const RegionCase& regionCase = GetParam();
    const TestMask& mask = regionCase.mask;
    const std::int32_t width = regionCase.width;
    const std::vector<std::int32_t> squared = BruteForceSquaredDistance(mask, width + 1);
    std::vector<std::uint8_t> target(mask.bytes.size());
    ASSERT_EQ(FeatherMaskOutline(mask.bytes.data(), target.data(), mask.width, mask.height, regionCase.maskParam,
                                 regionCase.options),
              0);
    for (std::size_t at = 0; at < target.size(); ++at) {
        const bool high = OnHighSide(mask.bytes[at]);
        // A centre within F of the outline: d - 0.5 < F, so d^2 <= F^2 + F.
        const bool withinWidth = squared[at] <= width * width + width;
        if (!withinWidth) {
            ASSERT_EQ(target[at], mask.bytes[at]) << "far pixel " << at << " changed";
            continue;
        }
        // Inside the band only the side is checked, not that the byte changed. Near the band's end
        // the ramp can round to a pure value: smoothstep with F = 32 gives 254.95 at d = 32,
        // stored as 255.
        ASSERT_EQ(OnHighSide(target[at]), high) << "pixel " << at << " crossed the outline";
        // Beside the outline the ramp is nearest its middle, so a pure 0x00 or 0xFF there would
        // mean that no feather was applied. Linear with F = 2, for instance, gives 159 and 96.
        if (squared[at] == 1) {
            ASSERT_TRUE(target[at] != 0x00 && target[at] != 0xFF) << "pixel " << at << " next to the outline";
        }
    }
}

// The expected width is written out by hand instead of being asked of ChooseFeather, so an error
// in that choice shows here as well. A nonzero maskParam wins over the bits: 3 with 0x60 means
// width 3, not 16, and -9 means 9. The masks one pixel wide or one pixel high leave a single axis
// along which to measure distance.
INSTANTIATE_TEST_SUITE_P(Masks, FeatherRegionTest,
                         testing::Values(RegionCase{DiscMask(64, 48, 15.0), 0, 0x10, 2},
                                         RegionCase{DiscMask(64, 48, 15.0), 5, 0x00, 5},
                                         RegionCase{DiscMask(64, 48, 15.0), 0, 0x70, 32},
                                         RegionCase{DiscMask(20, 20, 3.0), -9, 0x40, 9},
                                         RegionCase{RandomMask(37, 29, 11, 50), 0, 0x30, 8},
                                         RegionCase{RandomMask(37, 29, 12, 90), 3, 0x60, 3},
                                         RegionCase{RandomMask(1, 50, 13, 30), 0, 0x20, 4},
                                         RegionCase{RandomMask(50, 1, 14, 70), 0, 0x50, 8}));

TEST(FeatherMask, RisesMonotonicallyAcrossTheEdge) {
    const TestMask mask = TiltedEdgeMask(160, 40);
    // 0x30 is linear over 8 pixels and 0x70 is smoothstep over 32, the widest ramp the option bits
    // offer for each profile.
    for (std::uint32_t options : {0x30u, 0x70u}) {
        std::vector<std::uint8_t> target(mask.bytes.size());
        ASSERT_EQ(FeatherMaskOutline(mask.bytes.data(), target.data(), mask.width, mask.height, 0, options), 0);
        for (std::int32_t y = 0; y < mask.height; ++y) {
            const auto row = target.begin() + y * mask.width;
            // is_sorted accepts equal neighbours, so the flat stretches on either side of the ramp
            // pass and only a drop from left to right fails.
            EXPECT_TRUE(std::is_sorted(row, row + mask.width)) << "row " << y << " options 0x" << std::hex << options;
            // The first and last columns must still hold the pure values, so the ramp has to fit
            // inside the row even at width 32.
            EXPECT_EQ(row[0], 0x00);
            EXPECT_EQ(row[mask.width - 1], 0xFF);
        }
    }
}

// Both profiles are symmetric about their middle, f(1 - u) = 1 - f(u), so swapping the sides must
// turn each value v into exactly 255 - v, such as 159 into 96. Equality without tolerance also
// rules out rounding that favours one side by one.
TEST(FeatherMask, InvertedMaskGivesTheInvertedFeather) {
    const TestMask mask = DiscMask(50, 40, 12.0);
    std::vector<std::uint8_t> inverted(mask.bytes);
    for (std::uint8_t& byte : inverted) byte = static_cast<std::uint8_t>(255 - byte);
    std::vector<std::uint8_t> feathered(mask.bytes.size()), featheredInverted(mask.bytes.size());
    ASSERT_EQ(FeatherMaskOutline(mask.bytes.data(), feathered.data(), 50, 40, 6, 0x40), 0);
    ASSERT_EQ(FeatherMaskOutline(inverted.data(), featheredInverted.data(), 50, 40, 6, 0x40), 0);
    for (std::size_t at = 0; at < feathered.size(); ++at) {
        ASSERT_EQ(featheredInverted[at], 255 - feathered[at]) << "pixel " << at;
    }
}

TEST(FeatherMask, WritesOnlyTheTargetAndLeavesTheSource) {
    const TestMask mask = DiscMask(33, 21, 8.0);
    const std::size_t guard = 32;
    // Source and target get different fills, so guard bytes copied across from the source would
    // show in the target's guards.
    std::vector<std::uint8_t> source(mask.bytes.size() + 2 * guard, 0xC3);
    for (std::size_t at = 0; at < mask.bytes.size(); ++at) source[guard + at] = mask.bytes[at];
    std::vector<std::uint8_t> target(source.size(), 0x3C);
    const std::vector<std::uint8_t> sourceBefore = source;
    // With maskParam 0, options 0x60 select width 16, wide compared with a mask of 33 by 21, so
    // the band meets the borders, where a write past a row or past the buffer is most likely.
    ASSERT_EQ(FeatherMaskOutline(source.data() + guard, target.data() + guard, 33, 21, 0, 0x60), 0);
    EXPECT_EQ(source, sourceBefore);
    // One pass checks both guards: the first index runs forward from the start, the second
    // backward from the end.
    for (std::size_t at = 0; at < guard; ++at) {
        ASSERT_EQ(target[at], 0x3C);
        ASSERT_EQ(target[target.size() - 1 - at], 0x3C);
    }
}

// Distances must come from the original mask even though the output replaces it byte by byte. A
// transform that read neighbours it had already overwritten would differ from the run with a
// separate target. The random mask has many short outlines, so such a mix-up would spread widely.
TEST(FeatherMask, InPlaceGivesTheSameMask) {
    const TestMask mask = RandomMask(40, 30, 21, 40);
    std::vector<std::uint8_t> separate(mask.bytes.size());
    std::vector<std::uint8_t> inPlace = mask.bytes;
    ASSERT_EQ(FeatherMaskOutline(mask.bytes.data(), separate.data(), 40, 30, 4, 0x70), 0);
    ASSERT_EQ(FeatherMaskOutline(inPlace.data(), inPlace.data(), 40, 30, 4, 0x70), 0);
    EXPECT_EQ(inPlace, separate);
}

TEST(FeatherMask, WithoutOutlineOrWidthTheMaskIsCopied) {
    const TestMask random = RandomMask(17, 9, 31, 50);
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>(17 * 9, 0xFF), std::vector<std::uint8_t>(17 * 9, 0x00), random.bytes}) {
        // The fill 0x77 appears in neither uniform mask, so a transform that returned success
        // without writing them would fail the comparison.
        std::vector<std::uint8_t> target(bytes.size(), 0x77);
        // Decides which reason for copying is tried: the uniform masks run with the largest
        // accepted width, 255, and have no outline to feather, while the random mask has outlines
        // but runs with width 0.
        const bool uniform = std::all_of(bytes.begin(), bytes.end(), [&](std::uint8_t b) { return b == bytes[0]; });
        // Uniform masks keep every byte whatever the width; width 0 copies any mask.
        ASSERT_EQ(FeatherMaskOutline(bytes.data(), target.data(), 17, 9, uniform ? 255 : 0, 0x00), 0);
        EXPECT_EQ(target, bytes);
    }
}

// ---- Refusals ----------------------------------------------------------------

struct RefusalCase {
    const char* what;
    bool nullSource;
    bool nullTarget;
    std::int32_t width;
    std::int32_t height;
    std::int32_t maskParam;
    // Two codes are told apart: kTransformBadMask for a null pointer or unusable dimensions, and
    // kTransformBadWidth for a maskParam whose magnitude exceeds 255.
    std::int32_t result;
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.what; }

class FeatherRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(FeatherRefusalTest, ReturnsNegativeAndLeavesTheTarget) {
    const RefusalCase& refusal = GetParam();
    // The buffers hold exactly the 8 by 8 pixels of the well-formed sizes. Larger sizes in the
    // table must therefore be refused before any pixel is touched.
    const std::vector<std::uint8_t> source(64, 0xFF);
    std::vector<std::uint8_t> target(64, 0x11);
    EXPECT_EQ(
        FeatherMaskOutline(refusal.nullSource ? nullptr : source.data(), refusal.nullTarget ? nullptr : target.data(),
                           refusal.width, refusal.height, refusal.maskParam, 0x10),
        refusal.result);
    // A refusal must not leave a half-written mask behind, so every target byte has to keep its
    // fill.
    EXPECT_EQ(target, std::vector<std::uint8_t>(64, 0x11));
}

// 65536 * 32768 is 2^31, one more than a signed 32-bit integer can hold, though each side fits by
// itself. The cases with a bad maskParam use a valid mask and valid pointers, so only the width
// can be the cause of the refusal, and options 0x10 do not rescue it by supplying a width of their
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, FeatherRefusalTest,
    testing::Values(RefusalCase{"null source", true, false, 8, 8, 0, kTransformBadMask},
                    RefusalCase{"null target", false, true, 8, 8, 0, kTransformBadMask},
                    RefusalCase{"zero width", false, false, 0, 8, 0, kTransformBadMask},
                    RefusalCase{"zero height", false, false, 8, 0, 0, kTransformBadMask},
                    RefusalCase{"negative width", false, false, -8, 8, 0, kTransformBadMask},
                    RefusalCase{"negative height", false, false, 8, -1, 0, kTransformBadMask},
                    RefusalCase{"size over 32 bits", false, false, 65536, 32768, 0, kTransformBadMask},
                    RefusalCase{"width 256", false, false, 8, 8, 256, kTransformBadWidth},
                    RefusalCase{"width -1000", false, false, 8, 8, -1000, kTransformBadWidth},
                    RefusalCase{"most negative", false, false, 8, 8, INT32_MIN, kTransformBadWidth}));

}  // namespace
