/*
 * Runs whole frame calls on a 7 by 5 host frame with a 5 by 3 region and checks which buffers,
 * sizes and flags the host's transform and blend receive, and which bytes the destination ends
 * with. The fixture fills in the parameters, Call sends them through the renderer under test, and
 * the tests then read the native host's log and the memory counters. Both gather over several
 * calls, so tests that loop over cases reset them before each call and arm any failure only after
 * that.
 */
#include <cstring>

#include <gtest/gtest-spi.h>

#include "frame_fixture.h"
#include "tests/support/both_renderers.h"

namespace {

// The region leaves a border of one pixel on every side of the frame, so a write that strays past
// any edge of the region lands in bytes the tests can examine.
class CompositingTest : public HostTest, public ::testing::WithParamInterface<Renderer> {
protected:
    HostFrames frames = MakeHostFrames(7, 5);
    void SetUp() override {
        HostTest::SetUp();
        frames.params.regionX = 1;
        frames.params.regionY = 1;
        frames.params.regionWidth = 5;
        frames.params.regionHeight = 3;
        // PlainBlendGetsTheRevealMask repeats this progress and the region size as literals, so
        // change them together.
        frames.params.progress = 0.7f;
        frames.params.blendParam = 0x1234;
    }
    std::int32_t Call(std::uint32_t hostValue = 0xC0FFEE) {
        return CallRenderer(GetParam(), 1, &frames.params, hostValue);
    }
    // Address of the region's first pixel: one pixel of 3 bytes plus one row, which is byte 27
    // with the stride of 24.
    const std::uint8_t* Region(const std::vector<std::uint8_t>& frame) const {
        return frame.data() + 1 * 3 + 1 * frames.rowStride;
    }
};

// Which records ask the host to transform the mask, and the flags the blend gets.
TEST_P(CompositingTest, TransformBranchesAndFlags) {
    // One record and what it must lead to. In the table any of the option bits 0x10, 0x20 and 0x40
    // sets optionFlag, and a maskParam other than 0, negative ones included, sets paramFlag;
    // either flag alone is enough for a transform.
    struct Case {
        std::uint32_t options;
        std::int32_t maskParam;
        bool transform;
        std::int32_t optionFlag;
        std::int32_t paramFlag;
    };
    const Case cases[] = {
        {0x00, 0, false, 0, 0}, {0x01, 0, false, 0, 0}, {0x08, 0, false, 0, 0}, {0x80, 0, false, 0, 0},
        {0x10, 0, true, 1, 0},  {0x20, 0, true, 1, 0},  {0x40, 0, true, 1, 0},  {0x71, 0, true, 1, 0},
        {0x00, 7, true, 0, 1},  {0x00, -3, true, 0, 1}, {0x30, 2, true, 1, 1},
    };
    for (const Case& c : cases) {
        frames.params.options = c.options;
        frames.params.maskParam = c.maskParam;
        // Without the two resets the counts below would include the calls and allocations of
        // earlier cases.
        NativeHostReset();
        NativeMemoryResetCounters();
        ASSERT_EQ(Call(), 1);
        const NativeHostLog log = NativeHostCalls();
        ASSERT_EQ(log.blendCalls.size(), 1u);
        const BlendByMaskCall& blend = log.blendCalls[0];
        EXPECT_EQ(blend.destination, Region(frames.destination));
        EXPECT_EQ(blend.outgoing, Region(frames.outgoing));
        EXPECT_EQ(blend.incoming, Region(frames.incoming));
        EXPECT_EQ(blend.blendParam, 0x1234);
        EXPECT_EQ(blend.width, 5);
        EXPECT_EQ(blend.height, 3);
        // Seven pixels take 21 bytes, and the row is padded to the next multiple of four.
        EXPECT_EQ(blend.rowStride, 24);
        EXPECT_EQ(blend.optionTransformFlag, c.optionFlag) << "options " << c.options;
        EXPECT_EQ(blend.paramTransformFlag, c.paramFlag) << "maskParam " << c.maskParam;
        // The reveal mask takes one scratch block; a transform needs a second one for its target.
        EXPECT_EQ(NativeMemoryStatistics().allocations, c.transform ? 2 : 1);
        ASSERT_EQ(log.transformCalls.size(), c.transform ? 1u : 0u) << "options " << c.options;
        if (!c.transform) continue;
        const TransformMaskCall& transform = log.transformCalls[0];
        EXPECT_EQ(transform.width, 5);
        EXPECT_EQ(transform.height, 3);
        EXPECT_EQ(transform.maskParam, c.maskParam);
        EXPECT_EQ(transform.options, c.options);
        EXPECT_EQ(transform.hostValue, 0xC0FFEEu);
        // One byte per weight without row padding, so 5 by 3 gives 15 bytes.
        EXPECT_EQ(transform.targetBytes, std::vector<std::uint8_t>(15, 0)) << "target not zero-filled";
        // The blend weighs with the transformed mask, never the reveal mask.
        EXPECT_EQ(blend.weightMask, transform.targetMask);
        EXPECT_NE(blend.weightMask, transform.sourceMask);
    }
}

// Without a transform the reveal mask goes straight into the blend.
TEST_P(CompositingTest, PlainBlendGetsTheRevealMask) {
    ASSERT_EQ(Call(), 1);
    const NativeHostLog log = NativeHostCalls();
    ASSERT_EQ(log.blendCalls.size(), 1u);
    // The expected mask is rendered from the region's size, not the frame's, with centre 0.5, 0.5
    // and options 0.
    const std::vector<std::uint8_t> expected = RenderWeightMask(GetParam(), {5, 3, 0.7f, 0.5f, 0.5f, 0});
    EXPECT_EQ(log.blendCalls[0].weightBytes, expected);
}

// A failed transform must not lose the frame: it is blended with the hard
// reveal mask and flags 0, and the call still succeeds.
TEST_P(CompositingTest, FailedTransformFallsBackToTheRevealMask) {
    frames.params.maskParam = 4;
    frames.params.options = 0x20;
    NativeHostFailTransform(-1);
    ASSERT_EQ(Call(), 1);
    const NativeHostLog log = NativeHostCalls();
    ASSERT_EQ(log.transformCalls.size(), 1u);
    ASSERT_EQ(log.blendCalls.size(), 1u);
    // The blend must get the same block the transform read from, and the bytes in it must be
    // unchanged by the failed call.
    EXPECT_EQ(log.blendCalls[0].weightMask, log.transformCalls[0].sourceMask);
    EXPECT_EQ(log.blendCalls[0].weightBytes, log.transformCalls[0].sourceBytes);
    EXPECT_EQ(log.blendCalls[0].optionTransformFlag, 0);
    EXPECT_EQ(log.blendCalls[0].paramTransformFlag, 0);
    // The target block of the failed transform has to be released as well as the reveal mask.
    EXPECT_EQ(NativeMemoryStatistics().outstandingBlocks, 0);
}

// Every allocation and lock point: -1, nothing held, no host call, and the
// destination as it was.
TEST_P(CompositingTest, EveryScratchFailureReturnsMinusOneAndReleasesAll) {
    // failAllocation and failLock give the number of the attempt that fails, counted from 1, and 0
    // lets all succeed. allocationsMade includes the refused attempt: when the second allocation
    // fails, the count is still 2.
    struct Case {
        const char* name;
        bool transform;
        long failAllocation;
        long failLock;
        long allocationsMade;
    };
    const Case cases[] = {
        {"reveal mask allocation", false, 1, 0, 1},
        {"reveal mask lock", false, 0, 1, 1},
        {"reveal mask allocation with transform", true, 1, 0, 1},
        {"reveal mask lock with transform", true, 0, 1, 1},
        {"transformed mask allocation", true, 2, 0, 2},
        {"transformed mask lock", true, 0, 2, 2},
    };
    for (const Case& c : cases) {
        frames.params.maskParam = c.transform ? 3 : 0;
        const std::vector<std::uint8_t> before = frames.destination;
        NativeHostReset();
        NativeMemoryResetCounters();
        // Armed after the counters are reset, so that attempts 1 and 2 are this call's own.
        NativeFailAllocation(c.failAllocation);
        NativeFailLock(c.failLock);
        EXPECT_EQ(Call(), -1) << c.name;
        const NativeMemoryStats stats = NativeMemoryStatistics();
        EXPECT_EQ(stats.outstandingBlocks, 0) << c.name;
        EXPECT_EQ(stats.lockedBlocks, 0) << c.name;
        EXPECT_EQ(stats.allocations, c.allocationsMade) << c.name;
        EXPECT_EQ(frames.destination, before) << c.name;
        EXPECT_TRUE(NativeHostCalls().blendCalls.empty()) << c.name;
        EXPECT_TRUE(NativeHostCalls().transformCalls.empty()) << c.name;
    }
}

// Region columns 1 to 5 are bytes 3 to 17 of a row. Bytes 21 to 23 are row padding and must keep
// their fill like the border pixels.
TEST_P(CompositingTest, BlendWritesTheRegionOnly) {
    ASSERT_EQ(Call(), 1);
    for (std::int32_t row = 0; row < 5; ++row) {
        for (std::int32_t byte = 0; byte < frames.rowStride; ++byte) {
            const bool inRegion = row >= 1 && row <= 3 && byte >= 3 && byte < 18;
            const std::size_t at = std::size_t(row) * frames.rowStride + byte;
            if (!inRegion) {
                EXPECT_EQ(frames.destination[at], 0xA5) << row << "," << byte;
                continue;
            }
            const std::uint8_t value = frames.destination[at];
            // With no transform the mask is hard, so a byte comes from one of the two clips and
            // never from a mix of them.
            EXPECT_TRUE(value == frames.outgoing[at] || value == frames.incoming[at]) << row << "," << byte;
        }
    }
}

INSTANTIATE_ON_BOTH_RENDERERS(CompositingTest);

// A block freed without its GlobalUnlock is reported by the tests' leak
// check, not dropped with the block.
TEST(ScratchLeakCheck, ReportsABlockFreedWhileLocked) {
    const NativeMemoryStats start = NativeMemoryStatistics();
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(GlobalLock(block), nullptr);
    // Freed on purpose with the lock still held; the unlock is what this test leaves out.
    GlobalFree(block);
    // The macro turns the expectation round: the test passes only if the leak check itself reports
    // a failure containing this text.
    EXPECT_NONFATAL_FAILURE(ExpectScratchReleasedSince(start), "scratch block freed while locked");
}

}  // namespace
