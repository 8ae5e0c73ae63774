// The quantities a mask is formed from once per frame. Built for the 32-bit
// build too, where they are formed on the x87 unit at the precision the
// renderers hold it at.
#include <limits>

#include <gtest/gtest.h>

#include "platform/floating_point_state.h"
#include "plugin/record_request.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "render/reveal_frame.h"
#include "shape/curve_tables.h"

namespace {

TEST(RevealPercent, TruncatesTheStoredProgress) {
    // The scope object has a name so that it lasts until the test ends; an unnamed temporary would
    // be gone before the first quantity is formed.
    [[maybe_unused]] const X87ControlScope precision;
    struct Case {
        float progress;
        std::uint32_t options;
        std::int64_t percent;
    };
    // 0.29f is stored slightly below 0.29, so a hundred times it is 28.99999 and truncates to 28,
    // while 0.3f is stored slightly above and gives 30. The reverse subtracts after truncating:
    // 0.7f gives 69, then 100 - 69 = 31.
    const Case cases[] = {{0.29f, 0, 28},
                          {0.3f, 0, 30},
                          {0.7f, 0, 69},
                          {0.9f, 0, 89},
                          {0.99f, 0, 99},
                          {0.01f, 0, 0},
                          {0.7f, 1, 31},
                          {0.005f, 1, 100},
                          {0.7f, 0xFE, 69},
                          {-0.5f, 0, -50},
                          {2.5f, 0, 250},
                          {std::numeric_limits<float>::quiet_NaN(), 0, INT32_MIN},
                          // The reverse of a far-off progress wraps around in 32 bits.
                          {std::numeric_limits<float>::quiet_NaN(), 1, -2147483548},
                          {3e7f, 1, -2147483548},
                          {-2e7f, 1, 2000000100}};
    // Only bit 0 of the record's options gives the direction.
    for (const Case& c : cases) {
        EffFrameParams record{};
        record.progress = c.progress;
        record.options = c.options;
        const MaskRequest request = MaskRequestOf(record);
        EXPECT_EQ(RevealPercent(request.progress, request.reverse), c.percent)
            << c.progress << " options " << c.options;
    }
}

TEST(RadiusScale, DiagonalOfTheReferenceFrame) {
    [[maybe_unused]] const X87ControlScope precision;
    struct Case {
        float cx, cy;
        double scale;
    };
    // A centre in the middle has scale 1 and one in a corner 2, the farthest corner being twice as
    // far away. The doubles are compared exactly, with no tolerance.
    const Case cases[] = {{0.5f, 0.5f, 1.0},  {0.0f, 0.0f, 2.0},   {1.0f, 1.0f, 2.0}, {0.25f, 0.8f, 1.53},
                          {0.3f, 0.3f, 1.38}, {0.5f, 0.55f, 1.03}, {0.49f, 0.5f, 1.0}};
    for (const Case& c : cases) EXPECT_EQ(RadiusScale(c.cx, c.cy), c.scale) << c.cx << "," << c.cy;
    // Far-off centres: the squares are formed wide, whatever the truncation gives.
    for (float farOff : {1e9f, -1e9f, 3e38f, std::numeric_limits<float>::infinity()}) {
        const double scale = RadiusScale(farOff, farOff);
        // Any comparison with NaN is false, so a NaN scale fails here as well as one below 1.
        EXPECT_TRUE(scale >= 1.0) << farOff;
    }
    EXPECT_EQ(RadiusScale(20.0f, 0.5f), 32.0);
}

TEST(CentreRounding, SinglePrecisionReachesTheNextColumn) {
    [[maybe_unused]] const X87ControlScope precision;
    // Eleven pixels have ten steps, and 0.7f times 10 is 6.99999988: rounded to single precision
    // it becomes 7, held wider it truncates to 6. Rows are counted through 1 - cy, so 0.3f meets
    // the same product.
    EXPECT_EQ(CentreColumnSse(0.7f, 11), 7);
    EXPECT_EQ(CentreColumnFpu(0.7f, 11), 6);
    EXPECT_EQ(CentreRowSse(0.3f, 11), 7);
    EXPECT_EQ(CentreRowFpu(0.3f, 11), 6);
    EXPECT_EQ(CentreColumnSse(0.5f, 9), 4);
    EXPECT_EQ(CentreRowSse(0.5f, 7), 3);
    EXPECT_EQ(CentreRowSse(1.0f, 7), 0);
    EXPECT_EQ(CentreRowSse(0.0f, 7), 6);
    EXPECT_EQ(CentreColumnSse(std::numeric_limits<float>::quiet_NaN(), 9), INT32_MIN);
    EXPECT_EQ(CentreColumnFpu(1e30f, 9), INT32_MIN);
}

TEST(LateMinimum, DependsOnTheSampling) {
    [[maybe_unused]] const X87ControlScope precision;
    SetCurveKnotCount();
    CurveWorkState state;
    LoadCurveWorkKnots(state);
    EXPECT_EQ(LateMinimumFpu(state, 9), 0.709765625);
    // Samples can step over the curve's lowest value: widths 11 and 51 reach 0.7 exactly, while 9
    // gets no lower than about 0.7098.
    EXPECT_EQ(LateMinimumFpu(state, 11), 0.7);
    EXPECT_EQ(LateMinimumFpu(state, 51), 0.7);
    EXPECT_EQ(LateMinimumSse(11), 0.7f);
    EXPECT_EQ(static_cast<float>(double(LateMinimumSse(11)) / 20.0), 0.035f);
    EXPECT_NEAR(LateMinimumSse(9), 0.7098, 1e-4);
    EXPECT_NEAR(LateMinimumSse(10), 0.739, 1e-3);
    EXPECT_NEAR(LateMinimumSse(100), 0.7004, 1e-4);
    for (std::int32_t width : {2, 3, 7, 10, 100, 333}) EXPECT_GE(LateMinimumFpu(state, width), 0.7) << width;
    // A width of one or none leaves no step between samples, and the result is 1.
    EXPECT_EQ(LateMinimumSse(1), 1.0f);
    EXPECT_EQ(LateMinimumFpu(state, 1), 1.0);
    EXPECT_EQ(LateMinimumFpu(state, 0), 1.0);
}

}  // namespace
