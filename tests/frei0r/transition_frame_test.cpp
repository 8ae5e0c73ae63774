// Frames through f0r_update2: the two ends, the mask against the .zeb's,
// the shape's place on screen, the soft edge and the blend.
#include <algorithm>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "box_feather_reference.h"
#include "frei0r_module.h"

namespace {

// ---- End states ----------------------------------------------------------

struct EndCase {
    // The position handed to the module and the clip expected from it. showsSecond false means the
    // output equals the first clip, true the second.
    double position;
    bool showsSecond;
};

// GoogleTest prints a parameter through this operator, so a failing case is shown by its values
// and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << "position " << c.position << (c.showsSecond ? " -> second" : " -> first");
}

// The fixture holds no state; it only ties the test body to the list of positions below.
class EndState : public ::testing::TestWithParam<EndCase> {};

// Both clips have varying alpha and an odd width, and the output must equal one of them whole. A
// blend that rounds, forces alpha or skips an edge pixel at an end state would show up here.
TEST_P(EndState, CopiesOneClipByteForByte) {
    const EndCase c = GetParam();
    const unsigned int width = 13, height = 7;
    const auto first = PatternFrame(1, width, height, true);
    const auto second = PatternFrame(2, width, height, true);
    // Copies taken before the call, so that a write into either input clip is noticed afterwards.
    const auto firstBefore = first, secondBefore = second;
    // Reverse and a soft edge change nothing at the ends, nor does a time
    // that would point to the other end.
    TransitionFrame frame{width, height, c.position, 0.3, 0.6, true, "fpu", 0.5};
    // The time contradicts the position on purpose: 0 where the second clip is expected, 1 where
    // the first is. A module that read its progress from the time would return the wrong clip.
    frame.time = c.showsSecond ? 0.0 : 1.0;
    const auto output = RunTransition(frame, first, second);
    EXPECT_EQ(output, c.showsSecond ? second : first);
    EXPECT_EQ(first, firstBefore);
    EXPECT_EQ(second, secondBefore);
}

// Positions outside 0 to 1 count as the nearer end, and NaN counts as the start. 1e-50 lies below
// the smallest single-precision number (about 1.4e-45) and becomes 0; 0.99999999999 is nearer to 1
// than to the next float below it, which is about 6e-8 away.
INSTANTIATE_TEST_SUITE_P(Ends, EndState,
                         ::testing::Values(EndCase{0.0, false}, EndCase{-0.0, false}, EndCase{-2.5, false},
                                           EndCase{std::numeric_limits<double>::quiet_NaN(), false},
                                           // rounds to a single-precision 0
                                           EndCase{1e-50, false}, EndCase{1.0, true}, EndCase{1.16, true},
                                           // rounds to a single-precision 1
                                           EndCase{0.99999999999, true}));

// ---- The mask against the .zeb's ----------------------------------------

struct MaskCase {
    // Size in pixels, with the centre as a fraction of it. The renderer is a name: "fpu" selects
    // one reference mask, and the other names used here, "auto" among them, are compared with the
    // SSE one.
    unsigned int width, height;
    double position;
    double centreX, centreY;
    bool reverse;
    const char* renderer;
};

std::ostream& operator<<(std::ostream& out, const MaskCase& c) {
    return out << c.width << "x" << c.height << " position " << c.position << " centre " << c.centreX << ","
               << c.centreY << (c.reverse ? " reverse " : " ") << c.renderer;
}

class Mask : public ::testing::TestWithParam<MaskCase> {};

// Gets the module's weights for a hard-edged frame and compares them byte for byte with the
// reference mask of the same renderer. The reference has its rows in the opposite order, so it is
// flipped before the comparison.
TEST_P(Mask, EqualsTheZebMaskWithItsRowsReversed) {
    const MaskCase c = GetParam();
    // The last value is the soft edge. It has to be 0 here, because the reference mask holds no
    // intermediate weights.
    const TransitionFrame frame{c.width, c.height, c.position, c.centreX, c.centreY, c.reverse, c.renderer, 0.0};
    const std::vector<std::uint8_t> weights = ModuleWeights(frame);
    const bool sse = std::string(c.renderer) != "fpu";
    // The parameters are doubles on the frei0r side and floats on this one. Narrowing them here
    // gives the reference the single-precision inputs that the exact comparison relies on.
    const std::vector<std::uint8_t> zeb = ZebMask(sse, std::int32_t(c.width), std::int32_t(c.height),
                                                  static_cast<float>(c.position), static_cast<float>(c.centreX),
                                                  static_cast<float>(c.centreY), c.reverse);
    ASSERT_EQ(zeb.size(), weights.size());
    EXPECT_EQ(weights, FlipRows(zeb, std::int32_t(c.width), std::int32_t(c.height)));
    // Both values occur, except where the whole region is one value.
    if (c.width > 1 && c.height > 1) {
        // Guards against a comparison that passes because both masks are uniform. Cases with one
        // column or one row are exempt, since their region is a single value.
        EXPECT_NE(std::count(weights.begin(), weights.end(), 0x00), 0);
        EXPECT_NE(std::count(weights.begin(), weights.end(), 0xFF), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Records, Mask,
    ::testing::Values(
        // every band, both renderers and the automatic choice
        MaskCase{160, 120, 0.48, 0.5, 0.5, false, "auto"}, MaskCase{160, 120, 0.48, 0.5, 0.5, false, "fpu"},
        MaskCase{160, 120, 0.7, 0.5, 0.5, false, "sse"}, MaskCase{160, 120, 0.9, 0.5, 0.5, false, "fpu"},
        MaskCase{160, 120, 0.99, 0.5, 0.5, false, "sse"},
        // off centre, odd sizes, reverse
        MaskCase{37, 23, 0.3, 0.2, 0.8, true, "sse"}, MaskCase{37, 23, 0.65, 0.9, 0.1, false, "fpu"},
        MaskCase{96, 54, 0.55, 0.25, 0.3, true, "fpu"},
        // the centre where single and double precision part
        MaskCase{11, 11, 0.7, 0.7, 0.3, false, "sse"}, MaskCase{11, 11, 0.7, 0.7, 0.3, false, "fpu"},
        // one column or one row: no pixel has a distance
        MaskCase{1, 9, 0.5, 0.5, 0.5, false, "sse"}, MaskCase{9, 1, 0.5, 0.5, 0.5, true, "fpu"}));

// ---- Orientation on screen ----------------------------------------------

TEST(Orientation, TheShapeOpensWhereTheCentreIsOnScreen) {
    const unsigned int width = 160, height = 120;
    for (const char* renderer : {"sse", "fpu"}) {
        // Upper left quarter of the picture, y counted from the top.
        const TransitionFrame frame{width, height, 0.3, 0.2, 0.25, false, renderer, 0.0};
        const std::vector<std::uint8_t> weights = ModuleWeights(frame);
        // Sums for the centroid of the pixels with weight 0, those that show only the incoming
        // clip. They are doubles, so the divisions below keep their fractions.
        double rows = 0, columns = 0, count = 0;
        for (unsigned int row = 0; row < height; ++row)
            for (unsigned int column = 0; column < width; ++column)
                if (weights[row * width + column] == 0x00) rows += row, columns += column, ++count;
        ASSERT_GT(count, 0) << renderer;
        // For a centre of 0.2, 0.25 in 160 x 120 the centroid should be near column 31.8 and row
        // 29.75. An upside-down picture would put it near row 89, far beyond the tolerance of 6
        // pixels.
        EXPECT_NEAR(columns / count, 0.2 * (width - 1), 6.0) << renderer;
        EXPECT_NEAR(rows / count, 0.25 * (height - 1), 6.0) << renderer;
        // The far corner still shows the outgoing clip.
        EXPECT_EQ(weights[height * width - 1], 0xFF) << renderer;
    }
}

// ---- Soft edge and blend -------------------------------------------------

struct SoftCase {
    // The radius is written out for each case and not computed by the test. It equals half of
    // softEdge times the shorter side, rounded down: 0.05 x 120 = 6 gives 3, and 0.1 x 17 = 1.7
    // gives 0.
    unsigned int width, height;
    double softEdge;
    int radius;  // the ramp of 2 x radius + 1 pixels spans softEdge of the shorter side
};

std::ostream& operator<<(std::ostream& out, const SoftCase& c) {
    return out << c.width << "x" << c.height << " soft edge " << c.softEdge;
}

class SoftEdge : public ::testing::TestWithParam<SoftCase> {};

// The hard mask comes from the module itself and is feathered by the reference, so this test
// judges only the softening. The shape of the hard mask is covered by the Mask test.
TEST_P(SoftEdge, IsABoxAverageOfTheHardMask) {
    const SoftCase c = GetParam();
    TransitionFrame frame{c.width, c.height, 0.75, 0.4, 0.6, false, "sse", 0.0};
    const std::vector<std::uint8_t> hard = ModuleWeights(frame);
    // Only the soft edge changes between the two calls; any other difference would make the hard
    // mask a wrong starting point for the reference.
    frame.softEdge = c.softEdge;
    const std::vector<std::uint8_t> soft = ModuleWeights(frame);
    EXPECT_EQ(soft, ReferenceFeather(hard, int(c.width), int(c.height), c.radius));
    // Counts weights strictly between the two clips. A radius of 0 must leave none, and a larger
    // one must produce some, so an unsoftened mask cannot pass.
    const long between = std::count_if(soft.begin(), soft.end(), [](std::uint8_t w) { return w != 0 && w != 0xFF; });
    if (c.radius > 0) {
        EXPECT_GT(between, 0);
    } else {
        EXPECT_EQ(between, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Softness, SoftEdge,
                         ::testing::Values(SoftCase{160, 120, 0.05, 3}, SoftCase{160, 120, 0.1, 6},
                                           SoftCase{64, 200, 0.0625, 2}, SoftCase{160, 120, 0.5, 30},
                                           SoftCase{160, 120, 0.9, 54}, SoftCase{160, 120, 1.0, 60},
                                           // held at the whole shorter side
                                           SoftCase{160, 120, 4.0, 60},
                                           // under 2 pixels: a hard edge
                                           SoftCase{33, 17, 0.1, 0}, SoftCase{160, 120, 0.01, 0}));

// Renders one frame as a reference, then repeats it with other times and expects identical output.
// The times include one equal to the position, the end value 1, a negative one and a huge one.
TEST(Progress, ComesFromPositionWhateverTheHostsTime) {
    const unsigned int width = 64, height = 48;
    const auto first = PatternFrame(5, width, height, false);
    const auto second = PatternFrame(6, width, height, false);
    TransitionFrame frame{width, height, 0.4, 0.3, 0.7, false, "sse", 0.05};
    const auto reference = RunTransition(frame, first, second);
    // The reference has to be a real mix of the clips. If it were a plain copy of one, the
    // comparisons below would prove little about the progress.
    EXPECT_NE(reference, first);
    EXPECT_NE(reference, second);
    for (double time : {0.4, 1.0, 7.5, -3.0, 1e9}) {
        frame.time = time;
        EXPECT_EQ(RunTransition(frame, first, second), reference) << "time " << time;
    }
}

// Takes the weights of a soft, reversed frame and recomputes each output byte from them. Weight
// 255 keeps the first clip and weight 0 the second.
TEST(Blend, MixesEveryChannelAlphaIncludedByTheWeight) {
    const unsigned int width = 96, height = 64;
    const TransitionFrame frame{width, height, 0.6, 0.5, 0.5, true, "fpu", 0.1};
    // Measured once, because the frame is the same in both passes and only the alpha of the clips
    // changes.
    const std::vector<std::uint8_t> weights = ModuleWeights(frame);
    for (bool varyAlpha : {true, false}) {
        const auto first = PatternFrame(3, width, height, varyAlpha);
        const auto second = PatternFrame(4, width, height, varyAlpha);
        const auto output = RunTransition(frame, first, second);
        long mismatches = 0;
        for (std::size_t k = 0; k < output.size(); ++k) {
            // The pixels are copied out as bytes, so the channels are compared in memory order
            // whatever the byte order of the machine.
            std::uint8_t a[4], b[4], out[4];
            std::memcpy(a, &first[k], 4);
            std::memcpy(b, &second[k], 4);
            std::memcpy(out, &output[k], 4);
            const unsigned int w = weights[k];
            for (int channel = 0; channel < 4; ++channel) {
                // Adding 127 before dividing by 255 rounds to the nearest value. With a = 1 and b
                // = 0, weight 128 gives 255 / 255 = 1, while weight 127 gives 254 / 255 = 0.
                const unsigned int expected = (a[channel] * w + b[channel] * (255 - w) + 127) / 255;
                mismatches += out[channel] != expected;
            }
            // Opaque clips give an opaque result, as MLT expects of RGBA.
            if (!varyAlpha) mismatches += out[3] != 0xFF;
        }
        EXPECT_EQ(mismatches, 0) << (varyAlpha ? "varying alpha" : "opaque");
    }
}

}  // namespace
