#include <cmath>
#include <limits>

#include "frame_fixture.h"
#include "tests/support/both_renderers.h"
#include "render/mask_fpu.h"
#include "render/mask_sse.h"
#include "render/reveal_frame.h"

namespace {

class MaskTieTest : public HostTest {};

class MaskTest : public HostTest, public ::testing::WithParamInterface<Renderer> {
protected:
    std::vector<std::uint8_t> Render(const MaskRecord& record) { return RenderWeightMask(GetParam(), record); }
};

TEST_P(MaskTest, WorkedExample) {
    for (const WorkedMask& worked : WorkedExamples())
        EXPECT_EQ(Render(worked.record), MaskFromRows(worked.rows)) << worked.record;
}

TEST_P(MaskTest, InsideCountsAcrossTheBands) {
    for (const auto& [percent, inside] : InsideCountsAcrossTheBands())
        EXPECT_EQ(CountBytes(Render(InsideCountRecord(percent)), 0x00), inside) << "K = " << percent;
}

TEST_P(MaskTest, NearlyFullShapeLeavesOnlyTheFarCorner) {
    const std::vector<std::uint8_t> mask = Render({160, 120, 0.99f, 0.5f, 0.5f, 0});
    ASSERT_EQ(mask.size(), 160u * 120u);
    EXPECT_EQ(mask.back(), 0xFF);
    long outside = 0;
    for (int i = 0; i < 120; ++i) {
        for (int j = 0; j < 160; ++j) {
            if (mask[i * 160 + j] != 0xFF) continue;
            ++outside;
            EXPECT_GE(i, 114) << j;
            EXPECT_GE(j, 153) << i;
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_LT(outside, 20);
}

// A single row or column has no defined distance: everything is outside.
TEST_P(MaskTest, SingleRowOrColumnIsAllOutside) {
    for (const auto& [width, height] : {std::pair{1, 7}, std::pair{9, 1}, std::pair{1, 1}}) {
        for (std::uint32_t options : {0u, 1u}) {
            const std::vector<std::uint8_t> mask = Render({width, height, 0.9f, 0.5f, 0.5f, options});
            const std::uint8_t outside = options ? 0x00 : 0xFF;
            EXPECT_EQ(CountBytes(mask, outside), long(width) * height) << width << "x" << height;
        }
    }
}

TEST_P(MaskTest, ShapeOfNothingOrOfNegativeSizeIsAllOutside) {
    // K = 0: the centre pixel at distance 0 is not inside a radius of 0.
    EXPECT_EQ(CountBytes(Render({9, 7, 0.005f, 0.5f, 0.5f, 0}), 0xFF), 63);
    EXPECT_EQ(CountBytes(Render({9, 7, -0.4f, 0.5f, 0.5f, 0}), 0xFF), 63);
    EXPECT_EQ(CountBytes(Render({9, 7, 0.01f, 0.5f, 0.5f, 0}), 0xFF), 63);
    // K = 1 already holds the centre pixel.
    EXPECT_EQ(CountBytes(Render({9, 7, 0.011f, 0.5f, 0.5f, 0}), 0x00), 1);
    // Past the end the shape keeps growing.
    EXPECT_EQ(CountBytes(Render({9, 7, 3.0f, 0.5f, 0.5f, 0}), 0x00), 63);
    // Centres far off or not numbers leave the region outside.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float far : {nan, 1e30f, -1e30f, 1e9f}) {
        EXPECT_EQ(CountBytes(Render({9, 7, 0.9f, far, 0.5f, 0}), 0xFF), 63) << far;
        EXPECT_EQ(CountBytes(Render({9, 7, 0.9f, 0.5f, far, 0}), 0xFF), 63) << far;
    }
}

// The reverse direction runs the percent backwards and swaps the values:
// its mask at p is the inverse of the normal mask at the mirrored percent.
TEST_P(MaskTest, ReverseInvertsTheMirroredPercent) {
    for (int percent : {5, 31, 60, 70, 80, 95}) {
        const float forward = (percent + 0.5f) / 100.0f;
        const float backward = (100 - percent + 0.5f) / 100.0f;
        std::vector<std::uint8_t> normal = Render({40, 30, forward, 0.3f, 0.6f, 0});
        for (std::uint8_t& byte : normal) byte = std::uint8_t(~byte);
        EXPECT_EQ(Render({40, 30, backward, 0.3f, 0.6f, 1}), normal) << percent;
    }
}

// A progress whose percent leaves the 32-bit range, or is not a number, gives
// the percent 0x80000000, and the reverse direction's 100 - percent wraps
// around in 32 bits: both land far below the first phase, where the radius is
// negative and every pixel is outside.
TEST_P(MaskTest, FarOffProgressWrapsLikeThirtyTwoBitIntegers) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float progress;
        std::uint32_t options;
        std::uint8_t everyByte;
    };
    const Case cases[] = {
        // Out of range: 0x80000000 forwards, 100 - 0x80000000 = -2147483548 backwards.
        {nan, 0, 0xFF},
        {nan, 1, 0x00},
        {inf, 0, 0xFF},
        {inf, 1, 0x00},
        {-inf, 0, 0xFF},
        {-inf, 1, 0x00},
        {3e7f, 0, 0xFF},
        {3e7f, 1, 0x00},
        {-3e7f, 0, 0xFF},
        {-3e7f, 1, 0x00},
        {21474838.0f, 0, 0xFF},
        {21474838.0f, 1, 0x00},
        // In range: 2147483600 and 2e9 lie far above the phases, 100 minus them far below.
        {21474836.0f, 0, 0x00},
        {21474836.0f, 1, 0x00},
        {2e7f, 0, 0x00},
        {2e7f, 1, 0x00},
        {-2e7f, 0, 0xFF},
        {-2e7f, 1, 0xFF},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> mask = Render({40, 30, c.progress, 0.3f, 0.6f, c.options});
        EXPECT_EQ(CountBytes(mask, c.everyByte), 40 * 30) << c.progress << " options " << c.options;
    }
}

// FPU path, 21 x 21 at K = 40: three columns right of the centre x = 6 / 20
// and the radius along angle 0 is (0.45 x 40) / 60, the same double. A
// pixel on the outline is outside.
TEST_F(MaskTieTest, EqualRadiusAndDistanceIsOutside) {
    const std::vector<std::uint8_t> mask = RenderWeightMask(Renderer::Fpu, {21, 21, 0.405f, 0.5f, 0.5f, 0});
    ASSERT_EQ(mask.size(), 441u);
    EXPECT_EQ(mask[10 * 21 + 13], 0xFF);
    EXPECT_EQ(mask[10 * 21 + 12], 0x00);
}

INSTANTIATE_ON_BOTH_RENDERERS(MaskTest);

class RendererDifferenceTest : public HostTest {};

// cx = 0.7 (or cy = 0.3) on 11 pixels: the FPU path's centre is one lower,
// so its mask is the SSE mask moved by one column (row).
TEST_F(RendererDifferenceTest, CentreShiftsByOne) {
    const std::vector<std::uint8_t> sseColumn = RenderWeightMask(Renderer::Sse, {11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> fpuColumn = RenderWeightMask(Renderer::Fpu, {11, 11, 0.7f, 0.7f, 0.5f, 0});
    const std::vector<std::uint8_t> sseRow = RenderWeightMask(Renderer::Sse, {11, 11, 0.7f, 0.5f, 0.3f, 0});
    const std::vector<std::uint8_t> fpuRow = RenderWeightMask(Renderer::Fpu, {11, 11, 0.7f, 0.5f, 0.3f, 0});
    ASSERT_EQ(sseColumn.size(), 121u);
    ASSERT_EQ(fpuRow.size(), 121u);
    EXPECT_NE(sseColumn, fpuColumn);
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j <= 9; ++j) EXPECT_EQ(fpuColumn[i * 11 + j], sseColumn[i * 11 + j + 1]) << i << "," << j;
    for (int i = 0; i <= 9; ++i)
        for (int j = 0; j < 11; ++j) EXPECT_EQ(fpuRow[i * 11 + j], sseRow[(i + 1) * 11 + j]) << i << "," << j;
}

// Elsewhere the two renderers differ only on isolated outline pixels.
TEST_F(RendererDifferenceTest, OtherwiseOnlyIsolatedOutlinePixelsDiffer) {
    long differing = 0, total = 0;
    for (int percent = 1; percent < 100; percent += 7) {
        const MaskRecord record{120, 90, (percent + 0.5f) / 100.0f, 0.5f, 0.5f, 0};
        const std::vector<std::uint8_t> sse = RenderWeightMask(Renderer::Sse, record);
        const std::vector<std::uint8_t> fpu = RenderWeightMask(Renderer::Fpu, record);
        ASSERT_EQ(sse.size(), fpu.size());
        for (int i = 0; i < 90; ++i) {
            for (int j = 0; j < 120; ++j) {
                ++total;
                if (sse[i * 120 + j] == fpu[i * 120 + j]) continue;
                ++differing;
                // An outline pixel: some 4-neighbour is on the other side.
                bool onOutline = false;
                const int neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& n : neighbours) {
                    const int y = i + n[0], x = j + n[1];
                    if (y >= 0 && y < 90 && x >= 0 && x < 120 && sse[y * 120 + x] != sse[i * 120 + j]) onOutline = true;
                }
                EXPECT_TRUE(onOutline) << "K " << percent << " at " << i << "," << j;
            }
        }
    }
    EXPECT_LT(differing * 1000, total);
}

}  // namespace
